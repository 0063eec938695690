// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileDescriptor.h"
#include "net/TimeLimits.h"
#include "net/UrlParts.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <string_view>

class QSslSocket;

namespace quelmor {

class HostLookup;
class PlainSocket;
class TcpConnector;

// One connection to a server, plain or over TLS, that may outlive the
// transfer that opened it when the server asks to keep it. Destroying it
// drops the connection at once.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(const UrlParts& url, const TimeLimits& limits, QObject* parent = nullptr);
    ~HttpConnection() override;

    // Looks up the host, connects and, for https, completes the TLS handshake
    // with the system's certificates and full verification of the certificate
    // and the host name, all within the connect time limit. ready() or
    // failed() follows, possibly before open() returns, when the server is near.
    void open();

    const std::string& origin() const { return origin_; }

    bool isOpen() const;
    // Bytes arrived that no request asked for yet: the connection cannot carry
    // another request, since its response could not be told from them.
    bool hasUnaskedBytes() const;
    void write(std::string_view bytes);
    // Appends whatever has arrived and not been read yet; false when nothing had.
    bool readInto(std::string& bytes);

signals:
    void ready();
    // What went wrong, and the same in a few words for a person.
    void failed(const std::string& why, const std::string& cause);
    // Once ready: bytes arrived, or the connection ended.
    void readable();
    void closed();

private:
    void connectTo(const QList<QHostAddress>& addresses);
    void takeOver();
    void startTls(FileDescriptor socket);
    void fail(const std::string& why, const std::string& cause);
    void fail(const std::string& why) { fail(why, why); }
    void giveUp();
    void end();

    UrlParts url_;
    std::string origin_;
    TimeLimits limits_;
    // Runs from open() until the connection is ready.
    QTimer connectLimit_;
    std::unique_ptr<HostLookup> lookup_;
    std::unique_ptr<TcpConnector> connector_;
    // http goes over a socket of our own, https over Qt's TLS socket.
    std::unique_ptr<PlainSocket> plain_;
    std::unique_ptr<QSslSocket> tls_;
    bool ready_ = false;
    bool ended_ = false;
};

} // namespace quelmor
