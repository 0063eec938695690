// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/ResponseReader.h"

#include "http/HeaderBlock.h"
#include "http/HttpResponseParser.h"
#include "http/HttpResponseRules.h"

#include <algorithm>

namespace quelmor {

namespace http = boost::beast::http;

namespace {

const std::string kCutShort = "connection closed before the response was complete";

std::string malformed(const std::string& what)
{
    return "malformed response: " + what;
}

std::string malformed(http::error error)
{
    return malformed(http::make_error_code(error).message());
}

} // namespace

ResponseReader::ResponseReader(TakeBody takeBody)
    : parser_(std::make_unique<HttpResponseParser>(header_, std::move(takeBody)))
{}

ResponseReader::~ResponseReader() = default;

bool ResponseReader::stopped() const
{
    return parser_->stopped();
}

bool ResponseReader::feed(std::string_view bytes)
{
    pending_.append(bytes);
    if (!ended_)
        ended_ = parsePending();
    return ended_;
}

bool ResponseReader::connectionClosed()
{
    if (ended_)
        return true;
    ended_ = true;
    if (!headerTaken_) {
        if (pending_.empty())
            return false;
        return fail(Failure::Kind::Closed, kCutShort);
    }
    if (countedLeft_ && *countedLeft_ > 0)
        return fail(Failure::Kind::Closed, kCutShort);
    boost::beast::error_code ec;
    parser_->put_eof(ec);
    if (ec)
        return fail(Failure::Kind::Closed, kCutShort);
    return true;
}

bool ResponseReader::fail(Failure::Kind kind, const std::string& text)
{
    failure_ = Failure{kind, text};
    return true;
}

// Parses what is pending; true once the response has ended.
bool ResponseReader::parsePending()
{
    if (!headerTaken_ && !takeHeader())
        return failure_.has_value();
    while (!pending_.empty()) {
        if (countedLeft_)
            return readCountedBody();
        boost::beast::error_code ec;
        const auto used = parser_->put(boost::asio::buffer(pending_.data(), pending_.size()), ec);
        pending_.erase(0, used);
        if (parser_->stopped())
            return true;
        if (ec == http::error::need_more) {
            // Beast 1.74 sets no bound on a chunk line or a trailer: it would
            // wait for their end for as long as the server keeps sending.
            if (pending_.size() > HttpResponseParser::kFramingLimit)
                return fail(Failure::Kind::Malformed, malformed("chunk line or trailer too long"));
            return false;
        }
        if (ec)
            return fail(Failure::Kind::Malformed, malformed(ec.message()));
        if (parser_->is_header_done() && headerEndsResponse())
            return true;
        if (countedLeft_)
            continue;
        if (parser_->is_done()) {
            endedCleanly_ = true;
            return true;
        }
    }
    return false;
}

// Hands the header block to the parser once it is whole, rewritten into the
// form Beast takes; true once it is handed over, false while it is not
// whole or when it cannot be one.
bool ResponseReader::takeHeader()
{
    const std::string_view head =
        std::string_view(pending_).substr(0, HttpResponseParser::kHeaderLimit);
    const auto length = headerBlockLength(head, headerScanned_);
    if (!length) {
        if (pending_.size() >= HttpResponseParser::kHeaderLimit)
            fail(Failure::Kind::Malformed, malformed(http::error::header_limit));
        else if (!mayBeginStatusLine(pending_))
            fail(Failure::Kind::Malformed, malformed(http::error::bad_version));
        return false;
    }
    pending_.replace(0, *length, rewriteHeaderBlock(head.substr(0, *length)));
    headerTaken_ = true;
    return true;
}

// Applied once the header is complete: a response that has no body by the
// client's rule ends there, whatever follows on the connection. So does a
// relocation: its body is only the server's page about the move, and leaving
// it unread bounds what a hostile relocation can make the client take.
bool ResponseReader::headerEndsResponse()
{
    if (headerChecked_)
        return false;
    headerChecked_ = true;
    parser_->eager(true);
    const auto length = parser_->content_length();
    if (!header_.location &&
        responseHasBody(header_.status, length ? std::optional(*length) : std::nullopt)) {
        // Beast ends a 1xx, 204 or 304 response with its header, whatever
        // length it declares; by the client's rule the declared length decides.
        if (parser_->is_done() && length)
            countedLeft_ = *length;
        return false;
    }
    endedCleanly_ = parser_->is_done();
    return true;
}

// Hands on the pending bytes of a body read by its declared length; true
// once the response has ended.
bool ResponseReader::readCountedBody()
{
    const auto size = std::size_t(std::min<std::uint64_t>(*countedLeft_, pending_.size()));
    const bool goOn = parser_->deliverBody(std::string_view(pending_).substr(0, size));
    pending_.erase(0, size);
    *countedLeft_ -= size;
    if (!goOn)
        return true;
    endedCleanly_ = *countedLeft_ == 0;
    return endedCleanly_;
}

} // namespace quelmor
