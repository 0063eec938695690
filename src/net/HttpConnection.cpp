#include "net/HttpConnection.h"

#include "net/HostLookup.h"
#include "net/HttpError.h"
#include "net/TcpConnect.h"
#include "net/TransferWait.h"
#include "net/UrlParts.h"

#include <QSslSocket>
#include <sys/socket.h>
#include <unistd.h>

namespace quelmor {

std::unique_ptr<HttpConnection> HttpConnection::open(const UrlParts& url, TransferWait& wait)
{
    const auto addresses = lookUpHost(url.host, wait);
    FileDescriptor fd = connectTcp(addresses, *url.port, wait);

    const bool tls = url.scheme == "https";
    std::unique_ptr<QTcpSocket> socket =
        tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(fd.get()))
        throw HttpError("connect failed: " + socket->errorString().toStdString());
    fd.release(); // the socket owns it now
    auto connection = std::make_unique<HttpConnection>(std::move(socket), url.origin());
    connection->attach(wait);
    if (tls)
        connection->startTls(url.host, wait);
    return connection;
}

HttpConnection::HttpConnection(std::unique_ptr<QTcpSocket> socket, std::string origin)
    : socket_(std::move(socket)), origin_(std::move(origin))
{}

HttpConnection::~HttpConnection()
{
    for (const auto& waker : wakers_)
        QObject::disconnect(waker);
    // Drops the connection at once: nothing more is sent for a dropped transfer.
    socket_->abort();
}

void HttpConnection::attach(TransferWait& wait)
{
    for (const auto& waker : wakers_)
        QObject::disconnect(waker);
    wakers_.clear();
    QTcpSocket* socket = socket_.get();
    wakers_.push_back(QObject::connect(socket, &QTcpSocket::readyRead, &wait, &TransferWait::wake));
    wakers_.push_back(
        QObject::connect(socket, &QTcpSocket::disconnected, &wait, &TransferWait::wake));
    wakers_.push_back(
        QObject::connect(socket, &QTcpSocket::errorOccurred, &wait, &TransferWait::wake));
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        wakers_.push_back(
            QObject::connect(tls, &QSslSocket::encrypted, &wait, &TransferWait::wake));
        wakers_.push_back(
            QObject::connect(tls, &QSslSocket::sslErrors, &wait, &TransferWait::wake));
    }
}

void HttpConnection::startTls(const std::string& host, TransferWait& wait)
{
    auto* tls = static_cast<QSslSocket*>(socket_.get());
    tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
    std::string name = host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    tls->setPeerVerifyName(QString::fromLatin1(name));
    tls->startClientEncryption();
    while (!tls->isEncrypted()) {
        // Unverified certificates are never ignored: the handshake fails on them.
        if (tls->error() != QAbstractSocket::UnknownSocketError ||
            tls->state() != QAbstractSocket::ConnectedState)
            throw HttpError("TLS handshake failed: " + tls->errorString().toStdString());
        wait.wait();
    }
}

bool HttpConnection::isConnected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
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
}

QByteArray HttpConnection::read()
{
    return socket_->readAll();
}

} // namespace quelmor
