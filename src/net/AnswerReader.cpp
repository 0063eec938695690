#include "net/AnswerReader.h"

#include "net/DocumentEvents.h"
#include "net/HeaderBlock.h"
#include "net/HttpAnswerRules.h"
#include "net/HttpConnection.h"
#include "net/HttpError.h"
#include "net/HttpResponseParser.h"
#include "net/TransferWait.h"

namespace quelmor {

namespace http = boost::beast::http;

namespace {

HttpError malformed(const std::string& why)
{
    return HttpError("malformed answer: " + why);
}

HttpError malformed(http::error error)
{
    return malformed(http::make_error_code(error).message());
}

} // namespace

AnswerReader::AnswerReader(HttpConnection& connection, AnswerHeader& header,
                           DocumentEvents& document, TransferWait& wait)
    : connection_(connection), header_(header), document_(document), wait_(wait),
      parser_(std::make_unique<HttpResponseParser>(
          header, [this](std::string_view piece) { return document_.deliver(piece); }))
{}

AnswerReader::~AnswerReader() = default;

bool AnswerReader::read()
{
    for (;;) {
        if (connection_.readInto(pending_)) {
            if (feed())
                return true;
            continue;
        }
        if (!connection_.isConnected())
            break;
        connection_.waitForNews();
    }

    if (!headerTaken_) {
        if (pending_.empty())
            return false;
        throw HttpError("connection closed before the answer was complete");
    }
    boost::beast::error_code ec;
    parser_->put_eof(ec);
    if (ec)
        throw HttpError("connection closed before the answer was complete");
    return true;
}

// Parses what is pending; true once the answer is over.
bool AnswerReader::feed()
{
    if (!headerTaken_ && !takeHeader())
        return false;
    while (!pending_.empty()) {
        boost::beast::error_code ec;
        const auto used = parser_->put(boost::asio::buffer(pending_.data(), pending_.size()), ec);
        pending_.erase(0, used);
        // The sink may have destroyed the client or asked to terminate.
        wait_.throwIfAbandoned();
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
        if (parser_->is_header_done() && headerEndsAnswer())
            return true;
        if (parser_->is_done()) {
            endedCleanly_ = true;
            return true;
        }
    }
    return false;
}

// Hands the header block to the parser once it is whole, rewritten into the
// form Beast takes; true once it is handed over.
bool AnswerReader::takeHeader()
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

// Applied once the header is complete: an answer that has no body by the
// client's rule ends there, whatever follows on the connection. So does a
// relocation: its body is only the server's page about the move, and leaving
// it unread bounds what a hostile relocation can make the client take.
bool AnswerReader::headerEndsAnswer()
{
    if (headerChecked_)
        return false;
    headerChecked_ = true;
    parser_->eager(true);
    const auto length = parser_->content_length();
    if (!header_.location &&
        answerHasBody(header_.status, length ? std::optional(*length) : std::nullopt))
        return false;
    endedCleanly_ = parser_->is_done();
    return true;
}

} // namespace quelmor
