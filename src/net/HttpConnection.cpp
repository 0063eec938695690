// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpConnection.h"

#include "net/HostLookup.h"
#include "net/PlainSocket.h"
#include "net/TcpConnector.h"

#include <QSslSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <utility>

namespace quelmor {
namespace {

// An IPv6 literal stands in brackets in an address but not as an address.
QString hostAddressText(const std::string& host)
{
    // The size test comes first because front() and back() need a non-empty string. "[::1]" yields
    // "::1"; a host without the brackets passes unchanged.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return QString::fromLatin1(host.substr(1, host.size() - 2));
    return QString::fromLatin1(host);
}

} // namespace

HttpConnection::HttpConnection(const UrlParts& url, const TimeLimits& limits, QObject* parent)
    : QObject(parent), url_(url), origin_(url.origin()), limits_(limits)
{
    connectLimit_.setSingleShot(true);
    connect(&connectLimit_, &QTimer::timeout, this, &HttpConnection::giveUp);
}

HttpConnection::~HttpConnection()
{
    // Nothing more is sent for a dropped transfer, nor waited for, and
    // nobody hears of the end of a connection they dropped.
    if (tls_) {
        // Signals are cut first: abort() can emit disconnected() at once, which would run end() on
        // an object being destroyed.
        tls_->disconnect();
        tls_->abort();
    }
}

void HttpConnection::open()
{
    connectLimit_.start(limits_.connect);
    // An address needs no lookup.
    if (const QHostAddress address(hostAddressText(url_.host)); !address.isNull())
        return connectTo({address});
    lookup_ = std::make_unique<HostLookup>(url_.host);
    connect(lookup_.get(), &HostLookup::found, this, &HttpConnection::connectTo);
    connect(lookup_.get(), &HostLookup::failed, this,
            [this] { fail("can't resolve hostname to IP address", "host not found"); });
    lookup_->start();
}

void HttpConnection::connectTo(const QList<QHostAddress>& addresses)
{
    // Dereferences the port, so the URL must have one; HttpTransfer::request() fails a transfer
    // without a port before it opens a connection.
    connector_ = std::make_unique<TcpConnector>(addresses, *url_.port, limits_.nextAddressDelay);
    connect(connector_.get(), &TcpConnector::connected, this, &HttpConnection::takeOver);
    connect(connector_.get(), &TcpConnector::failed, this, [this](int error) {
        const std::string why =
            "connect failed: error #" + std::to_string(error) + " (" + std::strerror(error) + ")";
        // On Linux ECONNREFUSED is 111: why reads "connect failed: error #111 (Connection
        // refused)" while the cause is just "connection refused". Other errors pass the long text
        // as both.
        fail(why, error == ECONNREFUSED ? "connection refused" : why);
    });
    connector_->start();
}

void HttpConnection::takeOver()
{
    FileDescriptor socket = connector_->takeSocket();
    if (url_.scheme == "https")
        return startTls(std::move(socket));
    plain_ = std::make_unique<PlainSocket>(std::move(socket));
    connect(plain_.get(), &PlainSocket::readable, this, &HttpConnection::readable);
    connect(plain_.get(), &PlainSocket::closed, this, &HttpConnection::end);
    connectLimit_.stop();
    ready_ = true;
    emit ready();
}

void HttpConnection::startTls(FileDescriptor socket)
{
    tls_ = std::make_unique<QSslSocket>();
    if (!tls_->setSocketDescriptor(socket.get()))
        return fail("connect failed: " + tls_->errorString().toStdString());
    socket.release(); // the TLS socket owns it now
    connect(tls_.get(), &QSslSocket::readyRead, this, [this] {
        if (ready_)
            emit readable();
    });
    connect(tls_.get(), &QSslSocket::disconnected, this, &HttpConnection::end);
    // A lost connection can raise both signals; ended_ lets only the first be reported.
    connect(tls_.get(), &QSslSocket::errorOccurred, this, &HttpConnection::end);
    // Unverified certificates are never ignored: the handshake fails on them.
    tls_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The socket was connected by address, so Qt has no host name to check the certificate against
    // unless told here.
    tls_->setPeerVerifyName(hostAddressText(url_.host));
    connect(tls_.get(), &QSslSocket::encrypted, this, [this] {
        connectLimit_.stop();
        ready_ = true;
        emit ready();
    });
    tls_->startClientEncryption();
}

// The connect time limit passed: whatever is under way is dropped, from the
// timer's signal, not from any of theirs.
void HttpConnection::giveUp()
{
    lookup_.reset();
    connector_.reset();
    if (tls_) {
        // Without cutting the signals, abort() could reach end(), which before ready reports a
        // failed handshake and would hide the time limit as the cause.
        tls_->disconnect();
        tls_->abort();
    }
    const std::string why = "could not connect within " + secondsText(limits_.connect);
    fail(why, why);
}

void HttpConnection::end()
{
    // Not ready means TLS here: takeOver() wires up a plain socket's closed() and sets ready_ in
    // one go, so tls_ is set.
    if (!ready_) {
        fail("TLS handshake failed: " + tls_->errorString().toStdString());
        return;
    }
    if (std::exchange(ended_, true))
        return;
    emit closed();
}

void HttpConnection::fail(const std::string& why, const std::string& cause)
{
    connectLimit_.stop();
    // ended_ is shared with end(), so a connection emits failed() or closed() once, not both.
    if (std::exchange(ended_, true))
        return;
    emit failed(why, cause);
}

bool HttpConnection::isOpen() const
{
    if (!ready_ || ended_)
        return false;
    return plain_ ? plain_->isOpen() : tls_->state() == QAbstractSocket::ConnectedState;
}

bool HttpConnection::hasUnaskedBytes() const
{
    // Needs a connection that got its socket: with neither, tls_ is null. HttpTransfer asks
    // isOpen() first.
    if (plain_)
        return plain_->hasUnreadBytes();
    if (tls_->bytesAvailable() > 0)
        return true;
    // Bytes the socket has not taken from the system yet count as well.
    char byte;
    const auto fd = int(tls_->socketDescriptor());
    // MSG_PEEK leaves the byte for the TLS socket to read. These are raw TLS bytes, so a record
    // without response data counts too. Nothing waiting (-1) and a closed peer (0) both give
    // false.
    return fd >= 0 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void HttpConnection::write(std::string_view bytes)
{
    if (plain_)
        return plain_->write(bytes);
    tls_->write(bytes.data(), qint64(bytes.size()));
}

bool HttpConnection::readInto(std::string& bytes)
{
    if (plain_)
        return plain_->readInto(bytes);
    const qint64 available = tls_->bytesAvailable();
    if (available <= 0)
        return false;
    const std::size_t size = bytes.size();
    bytes.resize(size + std::size_t(available));
    const qint64 n = tls_->read(bytes.data() + size, available);
    // Trims to what was read: with 10 bytes held and 300 available the string grows to 310, and a
    // read of 200 leaves 210. A failed read (-1) restores the 10 and returns false.
    bytes.resize(size + std::size_t(std::max<qint64>(n, 0)));
    return n > 0;
}

} // namespace quelmor
