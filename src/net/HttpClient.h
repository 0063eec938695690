// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/TimeLimits.h"

#include <QObject>
#include <memory>
#include <string>

namespace quelmor {

class DocumentSink;
class HttpConnection;
class HttpTransfer;

// An HTTP/1.0 GET client. Each get() is a transfer of its own that signals its
// end; the client keeps the connection a server asked to keep for the next
// transfer to the same server.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // Relocations followed per transfer at most; the response after which the
    // limit is reached ends the transfer without a failure and without a
    // document.
    static constexpr int kMaxRelocations = 5;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Starts fetching the 8-bit address, following the relocations it leads
    // to, into the sink, which must outlive the transfer. Only the body at the
    // final location reaches the sink; a relocation's body is dropped unread.
    std::unique_ptr<HttpTransfer> get(std::string url, DocumentSink& sink);

    // The limits on waiting for the network that transfers started from now
    // on keep to; the defaults unless set.
    void setTimeLimits(const TimeLimits& limits) { limits_ = limits; }
    const TimeLimits& timeLimits() const { return limits_; }

private:
    friend class HttpTransfer;
    std::unique_ptr<HttpConnection> takeKept();
    void keep(std::unique_ptr<HttpConnection> connection);

    TimeLimits limits_;
    // The connection the last response asked to keep, between transfers.
    std::unique_ptr<HttpConnection> kept_;
};

} // namespace quelmor
