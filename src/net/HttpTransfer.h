// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/ResponseHeader.h"
#include "net/TimeLimits.h"
#include "net/UrlParts.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

class DocumentEvents;
class DocumentSink;
class HttpClient;
class HttpConnection;
class ResponseReader;

// One GET, made by HttpClient::get(): the request for the address and those
// for the relocations it leads to, its document going to the sink. It ends
// with finished(), always from the event loop, never from get(); its owner
// abandons it by destroying it (but not from inside its sink's calls), which
// drops its connection at once and ends a document that had begun.
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    ~HttpTransfer() override;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool isFinished() const { return finished_; }
    // Why the transfer failed, once it has: what went wrong, or the reason
    // phrase of a status that fails it (400 and above but for 401 and 407),
    // which comes after the response's body reached the sink. None when it
    // succeeded. A sink's own exception ends the transfer but is no failure.
    const std::optional<std::string>& failure() const { return failure_; }
    bool succeeded() const { return finished_ && !failure_; }
    // Why the transfer failed, in a few lower-case words for a person:
    // "connection refused", "host not found", "could not connect within 30 s",
    // "no answer for 30 s", "HTTP 404 Not Found", or else the failure itself.
    // Empty unless the transfer failed.
    const std::string& cause() const { return cause_; }
    // The status of the last response; 0 when none came.
    int status() const { return header_.status; }
    // The last response's status for a person, "HTTP 401 Unauthorized"; empty
    // when none came.
    std::string statusText() const;
    // The transfer ended at a relocation it did not follow, the limit of
    // HttpClient::kMaxRelocations reached: it has no document, and is no
    // failure either.
    bool relocatedTooOften() const { return relocatedTooOften_; }

signals:
    void finished();

private:
    friend class HttpClient;
    HttpTransfer(HttpClient& client, std::string url, DocumentSink& sink);

    void request();
    void openConnection();
    void send();
    void readResponse();
    void connectionClosed();
    void responseOver();
    void fail(std::string why, std::string cause);
    void fail(const std::string& why) { fail(why, why); }
    void fallSilent();
    void succeed();
    void finish();
    void detach(std::unique_ptr<HttpConnection>& connection);

    QPointer<HttpClient> client_;
    std::string url_;
    DocumentSink& sink_;
    TimeLimits limits_;
    // Runs from the request sent, and again from every byte that arrives.
    QTimer silenceLimit_;
    UrlParts parts_;
    int relocations_ = 0;
    bool relocatedTooOften_ = false;
    // A kept connection the server closed before answering is opened afresh, once.
    bool mayReconnect_ = false;
    std::unique_ptr<HttpConnection> connection_;
    // The connection the last response asked to keep, until the next request
    // or the transfer's end.
    std::unique_ptr<HttpConnection> kept_;
    // Connections done with while one of their signals may be running; they
    // go when the transfer ends.
    std::vector<std::unique_ptr<HttpConnection>> retired_;
    std::unique_ptr<DocumentEvents> document_;
    std::unique_ptr<ResponseReader> reader_;
    ResponseHeader header_;
    std::optional<std::string> failure_;
    std::string cause_;
    bool finished_ = false;
};

} // namespace quelmor
