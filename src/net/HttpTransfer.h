#pragma once

#include "net/AnswerHeader.h"
#include "net/TransferWait.h"

#include <memory>
#include <string>

namespace quelmor {

class DocumentSink;
class HttpConnection;

// One get(): the request for the address and those for the relocations it
// leads to. It lives on get()'s stack and owns everything the transfer touches,
// so all of it is still alive when get() returns, even when something that ran
// while it waited destroyed the client.
class HttpTransfer
{
public:
    HttpTransfer(DocumentSink& sink, std::unique_ptr<HttpConnection> kept);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Raises HttpError when the transfer fails or the final answer has a status
    // that raises.
    void run(std::string url);

    // The client is being destroyed: end at once and never touch it again.
    void ownerGone() { wait_.ownerGone(); }
    bool isOwnerGone() const { return wait_.isOwnerGone(); }

    int statusCode() const { return header_.status; }
    // The connection the last answer asked to keep, if any.
    std::unique_ptr<HttpConnection> takeKept();

private:
    // One request and its answer; returns false when the sink raised.
    bool fetch(const std::string& url);
    std::unique_ptr<HttpConnection> keptFor(const std::string& origin);

    DocumentSink& sink_;
    TransferWait wait_;
    std::unique_ptr<HttpConnection> kept_;
    AnswerHeader header_;
};

} // namespace quelmor
