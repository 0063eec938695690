// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedServer.h"

#include <QSslSocket>
#include <QTimer>
#include <chrono>
#include <memory>

namespace {

// Long enough for the client to read each piece on its own.
constexpr std::chrono::milliseconds kPieceGap{30};
// Endless replies go out a batch at a time, the next once the system took the
// last: this size keeps the server only a little ahead of what the client reads.
constexpr std::size_t kFillerBatch = 64 * 1024;
// Far past what a bounded client takes; an unbounded one fails here, not by filling the memory.
constexpr std::uint64_t kEndlessCeiling = 64 * 1024 * 1024;

} // namespace

ScriptedServer::ScriptedServer(std::vector<Reply> replies) : replies_(std::move(replies))
{
    listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::ScriptedServer(std::vector<Reply> replies, QSslCertificate certificate, QSslKey key)
    : replies_(std::move(replies)), certificate_(std::move(certificate)), key_(std::move(key))
{
    listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::~ScriptedServer() = default;

std::string ScriptedServer::url(const std::string& path, const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(port()) + path;
}

void ScriptedServer::incomingConnection(qintptr descriptor)
{
    const int connection = connectionCount_++;
    QTcpSocket* socket = nullptr;
    if (certificate_.isNull()) {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    } else {
        auto* tls = new QSslSocket(this);
        tls->setSocketDescriptor(descriptor);
        tls->setLocalCertificate(certificate_);
        tls->setPrivateKey(key_);
        tls->startServerEncryption();
        socket = tls;
    }
    serve(socket, connection);
}

void ScriptedServer::serve(QTcpSocket* socket, int connection)
{
    auto received = std::make_shared<std::string>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection, received] {
        const QByteArray bytes = socket->readAll();
        received->append(bytes.constData(), std::size_t(bytes.size()));
        // A GET ends with its empty line; what follows it is the next request.
        for (auto end = received->find("\r\n\r\n"); end != std::string::npos;
             end = received->find("\r\n\r\n")) {
            requests_.push_back(received->substr(0, end + 4));
            requestConnections_.push_back(connection);
            received->erase(0, end + 4);
            response(socket);
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, this,
            [this](qint64 written) { bytesSent_ += std::uint64_t(written); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void ScriptedServer::response(QTcpSocket* socket)
{
    if (nextReply_ >= replies_.size())
        return; // unscripted: hold the connection
    const Reply& reply = replies_[nextReply_++];
    sendPiece(socket, reply.pieces, 0, reply.then, reply.filler);
}

void ScriptedServer::sendPiece(QTcpSocket* socket, std::vector<std::string> pieces,
                               std::size_t index, Reply::Then then, std::string filler)
{
    if (index == pieces.size()) {
        if (then == Reply::Then::Close)
            socket->disconnectFromHost();
        else if (then == Reply::Then::Endless)
            sendEndlessly(socket, filler);
        return;
    }
    socket->write(pieces[index].data(), qint64(pieces[index].size()));
    socket->flush();
    QTimer::singleShot(
        kPieceGap, socket,
        [this, socket, pieces = std::move(pieces), index, then, filler = std::move(filler)] {
            sendPiece(socket, pieces, index + 1, then, filler);
        });
}

void ScriptedServer::sendEndlessly(QTcpSocket* socket, const std::string& filler)
{
    if (filler.empty())
        return; // nothing to repeat: the connection is held as with Keep
    std::string batch;
    while (batch.size() < kFillerBatch)
        batch += filler;
    auto topUp = [this, socket, batch = std::move(batch)] {
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
            return;
        if (bytesSent_ >= kEndlessCeiling) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(batch.data(), qint64(batch.size()));
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}
