#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quelmor {

struct AnswerHeader;
class DocumentEvents;
class HttpConnection;
class HttpResponseParser;
class TransferWait;

// Reads one answer from a connection: feeds what arrives to the parser and the
// body to the document events, waiting for the network in between.
class AnswerReader
{
public:
    AnswerReader(HttpConnection& connection, AnswerHeader& header, DocumentEvents& document,
                 TransferWait& wait);
    ~AnswerReader();
    AnswerReader(const AnswerReader&) = delete;
    AnswerReader& operator=(const AnswerReader&) = delete;

    // Reads until the answer is over. An answer without a body, and a
    // relocation (an answer with a Location) whatever it carries, is over with
    // its header; one that goes on after the sink raised is cut off there.
    // Returns false when the connection ended before any of the answer came.
    // Raises HttpError for a malformed answer, for a connection that ends
    // in the middle of one, and when the transfer is abandoned.
    bool read();

    // The answer came to its proper end, so the connection may serve another request.
    bool endedCleanly() const { return endedCleanly_; }
    // Bytes came after the answer's end.
    bool hasSurplus() const { return !pending_.empty(); }
    // Bytes read and not yet taken by the parser; while the reader waits for
    // more, never past HttpResponseParser::kFramingLimit.
    std::size_t unparsedBytes() const { return pending_.size(); }

private:
    bool feed();
    bool takeHeader();
    bool headerEndsAnswer();

    HttpConnection& connection_;
    AnswerHeader& header_;
    DocumentEvents& document_;
    TransferWait& wait_;
    std::unique_ptr<HttpResponseParser> parser_;
    // What arrived and the parser has not taken yet: the header block until
    // it is whole, framing the parser holds back, bytes past the answer's end.
    std::string pending_;
    std::size_t headerScanned_ = 0;
    bool headerTaken_ = false;
    bool headerChecked_ = false;
    bool endedCleanly_ = false;
};

} // namespace quelmor
