// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "http/ResponseHeader.h"

#include <boost/beast/http/basic_parser.hpp>
#include <cstdint>
#include <functional>
#include <string_view>

namespace quelmor {

// Frames one response: status line, header fields, and the body however it is
// delimited (declared length, chunks, or the end of the connection). The body
// goes to its taker without its chunk framing. The header and framing limits
// guard against a server that never ends a header, a chunk line or a trailer;
// the body has no limit, as a transfer has none.
class HttpResponseParser : public boost::beast::http::basic_parser<false>
{
public:
    // Takes a piece of the body; returns false to stop the parsing.
    using TakeBody = std::function<bool(std::string_view body)>;

    // Beast's own default: far more than any header the catalogue servers send.
    static constexpr std::uint32_t kHeaderLimit = 8192;
    // A trailer, the longest framing held until whole, is a header of its own: a header's room.
    static constexpr std::size_t kFramingLimit = kHeaderLimit;

    HttpResponseParser(ResponseHeader& header, TakeBody takeBody);

    // Set once the body's taker asked to stop: what put() is given after
    // that is framed, but its body goes nowhere.
    bool stopped() const { return stopped_; }

    // Hands a piece of a body read past the parser on; false, and
    // stopped(), when the taker asked to stop.
    bool deliverBody(std::string_view piece);

private:
    using error_code = boost::beast::error_code;
    using string_view = boost::beast::string_view;

    void on_request_impl(boost::beast::http::verb, string_view, string_view, int,
                         error_code&) override
    {}
    void on_response_impl(int code, string_view reason, int version, error_code& ec) override;
    void on_field_impl(boost::beast::http::field name, string_view nameText, string_view value,
                       error_code& ec) override;
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
    std::size_t on_body_impl(string_view body, error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t remain, string_view body, error_code& ec) override;
    void on_finish_impl(error_code&) override {}

    std::size_t deliver(string_view body);

    ResponseHeader& header_;
    TakeBody takeBody_;
    bool stopped_ = false;
};

} // namespace quelmor
