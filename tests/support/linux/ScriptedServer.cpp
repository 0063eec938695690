// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedServer.h"

#include "support/linux/QtIdentity.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <chrono>
#include <memory>

namespace {

// Long enough for the client to read each piece on its own.
constexpr std::chrono::milliseconds kPieceGap{30};
// Endless responses go out a batch at a time, the next once the system took
// the last: this size keeps the server only a little ahead of what the client
// reads.
constexpr std::size_t kFillerBatch = 64 * 1024;
// Far past what a bounded client takes; an unbounded one fails here, not by filling the memory.
constexpr std::uint64_t kEndlessCeiling = 64 * 1024 * 1024;

} // namespace

// Sockets are children of this server and go with it at the latest. Everything runs on Qt's event
// loop, so a client in the same thread is answered only while that loop runs.
struct ScriptedServer::State : QTcpServer
{
    void incomingConnection(qintptr descriptor) override;
    void serve(QTcpSocket* socket, int connection);
    void respond(QTcpSocket* socket);
    void sendPiece(QTcpSocket* socket, std::vector<std::string> pieces, std::size_t index,
                   ScriptedResponse::Then then, std::string filler);
    void sendEndlessly(QTcpSocket* socket, const std::string& filler);

    std::vector<ScriptedResponse> responses;
    // One position for all connections: responses are handed out in the order requests arrive,
    // whichever connection they come on.
    std::size_t next = 0;
    std::vector<std::string> requests;
    // Parallel to `requests`: the entry at the same index is the connection's number, counted from
    // 0.
    std::vector<int> requestConnections;
    int connectionCount = 0;
    // Summed over all connections since the server was made.
    std::uint64_t bytesSent = 0;
    std::optional<TestIdentity> identity;
    std::optional<std::string> greeting;
};

ScriptedServer::ScriptedServer(std::vector<ScriptedResponse> responses,
                               std::optional<TestIdentity> identity)
    : state_(std::make_unique<State>())
{
    state_->responses = std::move(responses);
    state_->identity = identity;
    // Port 0 lets the system pick a free port, which is known as soon as the constructor returns.
    state_->listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::add(ScriptedResponse response)
{
    // Serves a later request only; one that already found the script used up stays unanswered.
    state_->responses.push_back(std::move(response));
}

void ScriptedServer::greetEachConnection(std::string bytes)
{
    // Connections accepted before this call get no greeting. With one set, later connections are
    // plain TCP even if the server has an identity.
    state_->greeting = std::move(bytes);
}

std::uint16_t ScriptedServer::port() const
{
    return state_->serverPort();
}

std::string ScriptedServer::url(const std::string& path, const std::string& scheme) const
{
    // The path is appended as it stands, so it needs its leading slash. The scheme is the caller's
    // choice and is not derived from the identity.
    return scheme + "://127.0.0.1:" + std::to_string(port()) + path;
}

const std::vector<std::string>& ScriptedServer::requests() const
{
    return state_->requests;
}

const std::vector<int>& ScriptedServer::requestConnections() const
{
    return state_->requestConnections;
}

int ScriptedServer::connectionCount() const
{
    return state_->connectionCount;
}

std::uint64_t ScriptedServer::bytesSent() const
{
    return state_->bytesSent;
}

void ScriptedServer::State::incomingConnection(qintptr descriptor)
{
    const int connection = connectionCount++;
    QTcpSocket* socket = nullptr;
    if (!identity || greeting) {
        socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    } else {
        auto* tls = new QSslSocket(this);
        tls->setSocketDescriptor(descriptor);
        tls->setLocalCertificate(certificateOf(*identity));
        tls->setPrivateKey(keyOf(*identity));
        tls->startServerEncryption();
        socket = tls;
    }
    if (greeting)
        socket->write(greeting->data(), qint64(greeting->size()));
    serve(socket, connection);
}

void ScriptedServer::State::serve(QTcpSocket* socket, int connection)
{
    // A request may arrive in several reads, so the bytes are gathered here; the buffer is shared
    // with the handler and lives as long as it does.
    auto received = std::make_shared<std::string>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection, received] {
        const QByteArray bytes = socket->readAll();
        received->append(bytes.constData(), std::size_t(bytes.size()));
        // A GET ends with its empty line; what follows it is the next request.
        for (auto end = received->find("\r\n\r\n"); end != std::string::npos;
             end = received->find("\r\n\r\n")) {
            requests.push_back(received->substr(0, end + 4));
            requestConnections.push_back(connection);
            received->erase(0, end + 4);
            respond(socket);
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, this,
            [this](qint64 written) { bytesSent += std::uint64_t(written); });
    // Deleting the socket also cancels its pending piece timer, which has the socket as its
    // context.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void ScriptedServer::State::respond(QTcpSocket* socket)
{
    if (next >= responses.size())
        return; // unscripted: hold the connection
    const ScriptedResponse& response = responses[next++];
    // The pieces are passed by value, since add() may move the stored responses while timers are
    // still pending.
    sendPiece(socket, response.pieces, 0, response.then, response.filler);
}

// Sends one piece and schedules the next call. Three pieces go out at about 0, 30 and 60 ms, and
// `then` takes effect at 90 ms; without pieces it takes effect at once. Keep needs no branch: the
// connection is simply left open.
void ScriptedServer::State::sendPiece(QTcpSocket* socket, std::vector<std::string> pieces,
                                      std::size_t index, ScriptedResponse::Then then,
                                      std::string filler)
{
    if (index == pieces.size()) {
        if (then == ScriptedResponse::Then::Close)
            socket->disconnectFromHost();
        else if (then == ScriptedResponse::Then::Endless)
            sendEndlessly(socket, filler);
        return;
    }
    socket->write(pieces[index].data(), qint64(pieces[index].size()));
    // Pushes the piece out now, so that it is not joined with the next one in the socket's buffer.
    socket->flush();
    QTimer::singleShot(
        kPieceGap, socket,
        [this, socket, pieces = std::move(pieces), index, then, filler = std::move(filler)] {
            sendPiece(socket, pieces, index + 1, then, filler);
        });
}

void ScriptedServer::State::sendEndlessly(QTcpSocket* socket, const std::string& filler)
{
    if (filler.empty())
        return; // nothing to repeat: the connection is held as with Keep
    std::string batch;
    // Whole copies only, so the filler's pattern never breaks between batches: a filler of 10,000
    // bytes gives seven copies, 70,000 bytes.
    while (batch.size() < kFillerBatch)
        batch += filler;
    auto topUp = [this, socket, batch = std::move(batch)] {
        // Bytes still queued mean the client has not kept up; the next bytesWritten signal tries
        // again.
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
            return;
        // The count covers the whole server, so earlier responses use up part of this limit too.
        if (bytesSent >= kEndlessCeiling) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(batch.data(), qint64(batch.size()));
    };
    // Connected after the counting handler in serve(), so bytesSent is already up to date when
    // this runs.
    connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    // The first batch has to be started by hand, as the signal comes only after a write.
    topUp();
}

std::uint16_t portWithoutServer()
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // Read before closing, since a closed server reports port 0. Connections to the port are then
    // refused as long as nothing else takes it.
    const auto port = closed.serverPort();
    closed.close();
    return port;
}
