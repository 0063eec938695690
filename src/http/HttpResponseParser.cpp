// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpResponseParser.h"

#include "http/HttpResponseRules.h"

#include <limits>

namespace quelmor {

HttpResponseParser::HttpResponseParser(ResponseHeader& header, TakeBody takeBody)
    : header_(header), takeBody_(std::move(takeBody))
{
    // The block comes whole, found within kHeaderLimit by the reader and then
    // rewritten, each bare LF grown to CR LF: at most twice as long, plus a space.
    header_limit(2 * kHeaderLimit + 1);
    // Beast 1.74 takes an absent limit for an exceeded one when a length is
    // declared, so "no limit" is spelt as the largest one.
    body_limit(std::numeric_limits<std::uint64_t>::max());
}

void HttpResponseParser::on_response_impl(int code, string_view reason, int, error_code&)
{
    header_.status = code;
    header_.reason = std::string(reason.data(), reason.size());
}

void HttpResponseParser::on_field_impl(boost::beast::http::field name, string_view,
                                       string_view value, error_code&)
{
    using boost::beast::http::field;
    // Fields in a chunked body's trailer come after the body was delivered:
    // too late to make the response a relocation or to keep its connection.
    if (is_header_done())
        return;
    if (name == field::location)
        header_.location = std::string(value.data(), value.size());
    else if (name == field::connection &&
             asksToKeepAlive(std::string_view(value.data(), value.size())))
        header_.keepAlive = true;
}

std::size_t HttpResponseParser::on_body_impl(string_view body, error_code&)
{
    return deliver(body);
}

std::size_t HttpResponseParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code&)
{
    return deliver(body);
}

bool HttpResponseParser::deliverBody(std::string_view piece)
{
    if (!stopped_ && !piece.empty() && !takeBody_(piece))
        stopped_ = true;
    return !stopped_;
}

std::size_t HttpResponseParser::deliver(string_view body)
{
    deliverBody(std::string_view(body.data(), body.size()));
    return body.size();
}

} // namespace quelmor
