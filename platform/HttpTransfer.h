#pragma once

#include "AnswerHeader.h"
#include "DocumentEvents.h"
#include "TransferWait.h"

#include <memory>
#include <string>

namespace quelmor {

class HttpConnection;
class THttpCli;

// One Get: the request for the address and those for the relocations it leads
// to. It lives on Get's stack and owns everything the transfer touches, so all
// of it is still alive when Get returns, even when something that ran while
// it waited destroyed the client.
class HttpTransfer
{
public:
    HttpTransfer(THttpCli& client, std::unique_ptr<HttpConnection> kept);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Raises EHttpException when the transfer fails or the final answer has a
    // status that raises.
    void run(std::string url);

    // The client is being destroyed: end at once and never touch it again.
    void ownerGone() { wait_.ownerGone(); }
    bool isOwnerGone() const { return wait_.isOwnerGone(); }

    int statusCode() const { return header_.status; }
    // The connection the last answer asked to keep, if any.
    std::unique_ptr<HttpConnection> takeKept();

private:
    // One request and its answer; returns false when a handler raised.
    bool fetch(const std::string& url);
    std::unique_ptr<HttpConnection> keptFor(const std::string& origin);

    THttpCli& client_;
    const DocumentHandlers handlers_;
    TransferWait wait_;
    std::unique_ptr<HttpConnection> kept_;
    AnswerHeader header_;
};

} // namespace quelmor
