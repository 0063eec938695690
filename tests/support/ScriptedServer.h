// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <cstdint>
#include <string>
#include <vector>

class QTcpSocket;

// What the server does about one request: send these pieces, each its own
// write with a short pause before the next, then close the connection, keep
// it, or send the filler over and over for as long as the client reads.
// No pieces and Keep holds the connection without answering.
struct Reply
{
    enum class Then
    {
        Close,
        Keep,
        Endless
    };

    std::vector<std::string> pieces;
    Then then = Then::Close;
    std::string filler;
};

inline Reply closeAfter(std::vector<std::string> pieces)
{
    return {std::move(pieces), Reply::Then::Close, {}};
}
inline Reply keepAfter(std::vector<std::string> pieces)
{
    return {std::move(pieces), Reply::Then::Keep, {}};
}
inline Reply endlessAfter(std::vector<std::string> pieces, std::string filler)
{
    return {std::move(pieces), Reply::Then::Endless, std::move(filler)};
}

// A server on 127.0.0.1 (any free port) that answers each request it receives
// with the next scripted reply, in order over all connections, and records
// every request's bytes. With a certificate and key it speaks TLS.
class ScriptedServer : public QTcpServer
{
public:
    explicit ScriptedServer(std::vector<Reply> replies = {});
    ScriptedServer(std::vector<Reply> replies, QSslCertificate certificate, QSslKey key);
    ~ScriptedServer() override;

    void add(Reply reply) { replies_.push_back(std::move(reply)); }

    std::uint16_t port() const { return serverPort(); }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path = "/", const std::string& scheme = "http") const;

    // The bytes of every request, in order.
    const std::vector<std::string>& requests() const { return requests_; }
    // For every request, the number of the connection it came on (0 for the first).
    const std::vector<int>& requestConnections() const { return requestConnections_; }
    int connectionCount() const { return connectionCount_; }
    // Bytes the system took from the server's sockets, over all connections.
    std::uint64_t bytesSent() const { return bytesSent_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QTcpSocket* socket, int connection);
    void response(QTcpSocket* socket);
    void sendPiece(QTcpSocket* socket, std::vector<std::string> pieces, std::size_t index,
                   Reply::Then then, std::string filler);
    void sendEndlessly(QTcpSocket* socket, const std::string& filler);

    std::vector<Reply> replies_;
    std::size_t nextReply_ = 0;
    std::vector<std::string> requests_;
    std::vector<int> requestConnections_;
    int connectionCount_ = 0;
    std::uint64_t bytesSent_ = 0;
    QSslCertificate certificate_;
    QSslKey key_;
};
