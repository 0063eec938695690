// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ResponseReader.h"

#include "net/HeaderBlock.h"
#include "net/HttpError.h"
#include "net/HttpResponseParser.h"
#include "net/HttpResponseRules.h"

#include <algorithm>

namespace quelmor {

namespace http = boost::beast::http;

namespace {

HttpError malformed(const std::string& why)
{
    return HttpError("malformed response: " + why);
}

HttpError malformed(http::error error)
{
    return malformed(http::make_error_code(error).message());
}

} // namespace

ResponseReader::ResponseReader(BodySink sink)
    : parser_(std::make_unique<HttpResponseParser>(header_, std::move(sink)))
{}

ResponseReader::~ResponseReader() = default;

bool ResponseReader::stopped() const
{
    return parser_->stopped();
}

bool ResponseReader::feed(std::string_view bytes)
{
    if (over_) {
        pending_.append(bytes);
        return true;
    }
    pending_.append(bytes);
    over_ = parsePending();
    return over_;
}

bool ResponseReader::finish()
{
    if (over_)
        return true;
    over_ = true;
    if (!headerTaken_) {
        if (pending_.empty())
            return false;
        throw HttpError("connection closed before the response was complete");
    }
    if (countedLeft_ && *countedLeft_ > 0)
        throw HttpError("connection closed before the response was complete");
    boost::beast::error_code ec;
    parser_->put_eof(ec);
    if (ec)
        throw HttpError("connection closed before the response was complete");
    return true;
}

// Parses what is pending; true once the response is over.
bool ResponseReader::parsePending()
{
    if (!headerTaken_ && !takeHeader())
        return false;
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
                throw malformed("chunk line or trailer too long");
            return false;
        }
        if (ec)
            throw malformed(ec.message());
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
// form Beast takes; true once it is handed over.
bool ResponseReader::takeHeader()
{
    const std::string_view head =
        std::string_view(pending_).substr(0, HttpResponseParser::kHeaderLimit);
    const auto length = headerBlockLength(head, headerScanned_);
    if (!length) {
        if (pending_.size() >= HttpResponseParser::kHeaderLimit)
            throw malformed(http::error::header_limit);
        if (!mayBeginStatusLine(pending_))
            throw malformed(http::error::bad_version);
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
// once the response is over.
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
