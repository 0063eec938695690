/*
 * Carries an HTTP connection's bytes over a QSslSocket and turns the socket's signals into
 * wake-ups for a caller that waits in place. attach() has to come first, since startTls() and
 * waitForNews() both wait through the TransferWait it stores. readInto() takes what has arrived
 * without waiting, and waitForNews() sleeps until the next signal.
 */
#include "net/TlsConnection.h"

#include "net/HttpError.h"
#include "net/TransferWait.h"

#include <QSslSocket>
#include <sys/socket.h>

namespace quelmor {

TlsConnection::TlsConnection(std::unique_ptr<QSslSocket> socket, std::string origin)
    : HttpConnection(std::move(origin)), socket_(std::move(socket))
{}

TlsConnection::~TlsConnection()
{
    // Unhooked before abort(), which can emit disconnected() on the spot and would then call into
    // the attached wait.
    for (const auto& waker : wakers_)
        QObject::disconnect(waker);
    // Drops the connection at once: nothing more is sent for a dropped transfer.
    socket_->abort();
}

void TlsConnection::attach(TransferWait& wait)
{
    // Only the wait attached last may be woken, and attaching the same one again must not double
    // its connections.
    for (const auto& waker : wakers_)
        QObject::disconnect(waker);
    wakers_.clear();
    wait_ = &wait;
    QSslSocket* socket = socket_.get();
    for (const auto& news :
         {QObject::connect(socket, &QSslSocket::readyRead, &wait, &TransferWait::wake),
          QObject::connect(socket, &QSslSocket::disconnected, &wait, &TransferWait::wake),
          QObject::connect(socket, &QSslSocket::errorOccurred, &wait, &TransferWait::wake),
          QObject::connect(socket, &QSslSocket::encrypted, &wait, &TransferWait::wake),
          QObject::connect(socket, &QSslSocket::sslErrors, &wait, &TransferWait::wake)})
        wakers_.push_back(news);
}

void TlsConnection::startTls(const std::string& host)
{
    socket_->setPeerVerifyMode(QSslSocket::VerifyPeer);
    std::string name = host;
    // An IPv6 literal loses its brackets for the name check: "[::1]" has 5 characters, so
    // substr(1, 3) leaves "::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    socket_->setPeerVerifyName(QString::fromLatin1(name));
    socket_->startClientEncryption();
    // A wake-up only says that something happened, so encryption, error and state are looked at
    // afresh each round, and before the first wait too.
    while (!socket_->isEncrypted()) {
        // Unverified certificates are never ignored: the handshake fails on them.
        if (socket_->error() != QAbstractSocket::UnknownSocketError ||
            socket_->state() != QAbstractSocket::ConnectedState)
            throw HttpError("TLS handshake failed: " + socket_->errorString().toStdString());
        wait_->wait();
    }
}

bool TlsConnection::isConnected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

bool TlsConnection::hasUnaskedBytes() const
{
    if (socket_->bytesAvailable() > 0)
        return true;
    // Bytes the socket has not taken from the system yet count as well.
    char byte;
    // Peeking leaves the byte in place for the TLS layer, and MSG_DONTWAIT keeps the question from
    // blocking. An orderly end of the stream gives 0 and so counts as no bytes.
    const auto fd = int(socket_->socketDescriptor());
    return fd >= 0 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void TlsConnection::write(std::string_view bytes)
{
    socket_->write(bytes.data(), qint64(bytes.size()));
}

bool TlsConnection::readInto(std::string& bytes)
{
    const QByteArray arrived = socket_->readAll();
    bytes.append(arrived.constData(), std::size_t(arrived.size()));
    return !arrived.isEmpty();
}

void TlsConnection::waitForNews()
{
    wait_->wait();
}

} // namespace quelmor
