// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windows/ScriptedServer.h"

#include "platform/windows/Winsock.h"

#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

using quelmor::windows::Socket;
using Clock = std::chrono::steady_clock;

namespace {

// Long enough for the client to read each piece on its own.
constexpr std::chrono::milliseconds kPieceGap{30};
// Endless replies go out a batch at a time, the next once the system took the
// last: this size keeps the server only a little ahead of what the client reads.
constexpr std::size_t kFillerBatch = 64 * 1024;
// Far past what a bounded client takes; an unbounded one fails here, not by filling the memory.
constexpr std::uint64_t kEndlessCeiling = 64 * 1024 * 1024;
// How often the server's thread looks for a stop or a piece due when nothing
// else wakes it.
constexpr long kTickMicroseconds = 2000;

// One step of a reply: a piece to send, or what follows the last piece.
struct Step
{
    std::string piece;
    bool last = false;
    Reply::Then then = Reply::Then::Close;
    std::string filler;
};

struct Client
{
    Socket socket;
    int number = 0;
    std::string received;
    std::deque<Step> steps;
    Clock::time_point nextStepAt{};
    std::string unsent;
    std::string endlessBatch;
    bool closeWhenSent = false;
};

} // namespace

struct ScriptedServer::State
{
    mutable std::mutex mutex;
    std::vector<Reply> replies;
    std::size_t nextReply = 0;
    std::vector<std::string> requests;
    std::vector<int> requestConnections;
    int connectionCount = 0;
    std::uint64_t bytesSent = 0;
    bool stopping = false;

    Socket listener;
    std::uint16_t port = 0;
    std::list<Client> clients;
    std::thread thread;

    void run();
    void accept();
    void receive(Client& client);
    void respond(Client& client);
    void advance(Client& client, Clock::time_point now);
    // False when the client's connection is over.
    bool sendUnsent(Client& client);
};

ScriptedServer::ScriptedServer(std::vector<Reply> replies) : state_(std::make_unique<State>())
{
    if (!quelmor::windows::startWinsock())
        throw std::runtime_error("no Winsock");
    State& s = *state_;
    s.replies = std::move(replies);
    s.listener = Socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    u_long nonBlocking = 1;
    if (!s.listener.isOpen() ||
        ::bind(s.listener.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(s.listener.get(), SOMAXCONN) != 0 ||
        ::getsockname(s.listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ioctlsocket(s.listener.get(), FIONBIO, &nonBlocking) != 0)
        throw std::runtime_error("the test server cannot listen");
    s.port = ntohs(address.sin_port);
    s.thread = std::thread([&s] { s.run(); });
}

ScriptedServer::~ScriptedServer()
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->thread.join();
}

void ScriptedServer::add(Reply reply)
{
    const std::lock_guard lock(state_->mutex);
    state_->replies.push_back(std::move(reply));
}

std::uint16_t ScriptedServer::port() const
{
    return state_->port;
}

std::string ScriptedServer::url(const std::string& path, const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<std::string> ScriptedServer::requests() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<int> ScriptedServer::requestConnections() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->requestConnections;
}

int ScriptedServer::connectionCount() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->connectionCount;
}

std::uint64_t ScriptedServer::bytesSent() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->bytesSent;
}

void ScriptedServer::State::run()
{
    for (;;) {
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                return;
        }
        fd_set readable, writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener.get(), &readable);
        for (const Client& client : clients) {
            if (client.socket.isOpen() && readable.fd_count < FD_SETSIZE)
                FD_SET(client.socket.get(), &readable);
            if (!client.unsent.empty() && writable.fd_count < FD_SETSIZE)
                FD_SET(client.socket.get(), &writable);
        }
        timeval tick{0, kTickMicroseconds};
        ::select(0, &readable, writable.fd_count > 0 ? &writable : nullptr, nullptr, &tick);

        if (FD_ISSET(listener.get(), &readable))
            accept();
        const auto now = Clock::now();
        for (auto client = clients.begin(); client != clients.end();) {
            if (FD_ISSET(client->socket.get(), &readable))
                receive(*client);
            if (client->socket.isOpen())
                advance(*client, now);
            if (!client->socket.isOpen() || !sendUnsent(*client))
                client = clients.erase(client);
            else
                ++client;
        }
    }
}

void ScriptedServer::State::accept()
{
    for (;;) {
        Socket socket(::accept(listener.get(), nullptr, nullptr));
        if (!socket.isOpen())
            return;
        u_long nonBlocking = 1;
        ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
        Client& client = clients.emplace_back();
        client.socket = std::move(socket);
        const std::lock_guard lock(mutex);
        client.number = connectionCount++;
    }
}

void ScriptedServer::State::receive(Client& client)
{
    char buffer[16 * 1024];
    const int n = ::recv(client.socket.get(), buffer, sizeof buffer, 0);
    if (n <= 0) {
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            client.socket.close();
        return;
    }
    client.received.append(buffer, std::size_t(n));
    // A GET ends with its empty line; what follows it is the next request.
    for (auto end = client.received.find("\r\n\r\n"); end != std::string::npos;
         end = client.received.find("\r\n\r\n")) {
        {
            const std::lock_guard lock(mutex);
            requests.push_back(client.received.substr(0, end + 4));
            requestConnections.push_back(client.number);
        }
        client.received.erase(0, end + 4);
        respond(client);
    }
}

void ScriptedServer::State::respond(Client& client)
{
    Reply reply;
    {
        const std::lock_guard lock(mutex);
        if (nextReply >= replies.size())
            return; // unscripted: hold the connection
        reply = replies[nextReply++];
    }
    if (client.steps.empty())
        client.nextStepAt = Clock::now();
    for (std::string& piece : reply.pieces)
        client.steps.push_back({std::move(piece), false, reply.then, {}});
    client.steps.push_back({{}, true, reply.then, reply.filler});
}

// Sends the pieces that are due, each a gap after the one before; after the
// last, a gap later, closes, keeps or sends without end.
void ScriptedServer::State::advance(Client& client, Clock::time_point now)
{
    while (!client.steps.empty() && now >= client.nextStepAt) {
        Step step = std::move(client.steps.front());
        client.steps.pop_front();
        client.nextStepAt = now + kPieceGap;
        if (!step.last) {
            client.unsent += step.piece;
            continue;
        }
        if (step.then == Reply::Then::Close)
            client.closeWhenSent = true;
        else if (step.then == Reply::Then::Endless && !step.filler.empty())
            while (client.endlessBatch.size() < kFillerBatch)
                client.endlessBatch += step.filler;
    }
    if (!client.endlessBatch.empty() && client.unsent.empty()) {
        const std::lock_guard lock(mutex);
        if (bytesSent >= kEndlessCeiling)
            client.closeWhenSent = true;
        else
            client.unsent = client.endlessBatch;
    }
}

bool ScriptedServer::State::sendUnsent(Client& client)
{
    while (!client.unsent.empty()) {
        const int n =
            ::send(client.socket.get(), client.unsent.data(), int(client.unsent.size()), 0);
        if (n <= 0)
            return n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
        client.unsent.erase(0, std::size_t(n));
        const std::lock_guard lock(mutex);
        bytesSent += std::uint64_t(n);
    }
    if (client.closeWhenSent) {
        ::shutdown(client.socket.get(), SD_SEND);
        return false;
    }
    return true;
}
