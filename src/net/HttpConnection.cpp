#include "net/HttpConnection.h"

#include "net/HostLookup.h"
#include "net/TcpConnector.h"

#include <QSslSocket>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <utility>

namespace quelmor {

HttpConnection::HttpConnection(const UrlParts& url, QObject* parent)
    : QObject(parent), url_(url), origin_(url.origin())
{}

HttpConnection::~HttpConnection()
{
    // Nothing more is sent for a dropped transfer, nor waited for, and
    // nobody hears of the end of a connection they dropped.
    if (socket_) {
        socket_->disconnect();
        socket_->abort();
    }
}

void HttpConnection::open()
{
    lookup_ = std::make_unique<HostLookup>(url_.host);
    connect(lookup_.get(), &HostLookup::found, this, &HttpConnection::connectTo);
    connect(lookup_.get(), &HostLookup::failed, this,
            [this] { fail("can't resolve hostname to IP address"); });
    lookup_->start();
}

void HttpConnection::connectTo(const QList<QHostAddress>& addresses)
{
    connector_ = std::make_unique<TcpConnector>(addresses, *url_.port);
    connect(connector_.get(), &TcpConnector::connected, this, &HttpConnection::takeOver);
    connect(connector_.get(), &TcpConnector::failed, this, [this](int error) {
        fail("connect failed: error #" + std::to_string(error) + " (" + std::strerror(error) + ")");
    });
    connector_->start();
}

void HttpConnection::takeOver()
{
    FileDescriptor fd = connector_->takeSocket();
    const bool tls = url_.scheme == "https";
    socket_ = tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    if (!socket_->setSocketDescriptor(fd.get())) {
        fail("connect failed: " + socket_->errorString().toStdString());
        return;
    }
    fd.release(); // the socket owns it now
    connect(socket_.get(), &QTcpSocket::readyRead, this, [this] {
        if (ready_)
            emit readable();
    });
    connect(socket_.get(), &QTcpSocket::disconnected, this, &HttpConnection::end);
    connect(socket_.get(), &QTcpSocket::errorOccurred, this, &HttpConnection::end);
    if (!tls) {
        ready_ = true;
        emit ready();
        return;
    }

    auto* secure = static_cast<QSslSocket*>(socket_.get());
    // Unverified certificates are never ignored: the handshake fails on them.
    secure->setPeerVerifyMode(QSslSocket::VerifyPeer);
    std::string name = url_.host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    secure->setPeerVerifyName(QString::fromLatin1(name));
    connect(secure, &QSslSocket::encrypted, this, [this] {
        ready_ = true;
        emit ready();
    });
    secure->startClientEncryption();
}

void HttpConnection::end()
{
    if (!ready_) {
        fail("TLS handshake failed: " + socket_->errorString().toStdString());
        return;
    }
    if (std::exchange(ended_, true))
        return;
    emit closed();
}

void HttpConnection::fail(const std::string& why)
{
    if (std::exchange(ended_, true))
        return;
    emit failed(why);
}

bool HttpConnection::isOpen() const
{
    return ready_ && !ended_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool HttpConnection::hasUnaskedBytes() const
{
    if (socket_->bytesAvailable() > 0)
        return true;
    // Bytes the socket has not taken from the system yet count as well.
    char byte;
    const auto fd = int(socket_->socketDescriptor());
    return fd >= 0 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void HttpConnection::write(std::string_view bytes)
{
    socket_->write(bytes.data(), qint64(bytes.size()));
    // Sent now rather than at the socket's next turn in the event loop.
    socket_->flush();
}

bool HttpConnection::readInto(std::string& bytes)
{
    const qint64 available = socket_->bytesAvailable();
    if (available <= 0)
        return false;
    const std::size_t size = bytes.size();
    bytes.resize(size + std::size_t(available));
    const qint64 n = socket_->read(bytes.data() + size, available);
    bytes.resize(size + std::size_t(std::max<qint64>(n, 0)));
    return n > 0;
}

} // namespace quelmor
