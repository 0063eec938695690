// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windows/ServerThread.h"

#include "platform/windows/Winsock.h"

#include <atomic>
#include <deque>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

using quelmor::windows::Socket;
using Clock = std::chrono::steady_clock;

namespace {

// Endless replies go out a batch at a time, the next once the system took
// the last: this keeps the server only a little ahead of what the client
// reads.
constexpr std::size_t kFillerBatch = 64 * 1024;
// A request is at most this long; the tests' requests are far shorter.
constexpr std::size_t kLongestRequest = 1024 * 1024;
// How often the thread looks for a stop or a piece due when nothing else
// wakes it.
constexpr long kTickMicroseconds = 2000;
// A connection that was closed waits this long for the client's end, so
// that what the client still sends does not turn the close into a reset,
// which could cost the client bytes it had not read yet.
constexpr std::chrono::seconds kClosingWait{2};

// One write due at a time, or what follows the last.
struct Step
{
    std::shared_ptr<const std::string> bytes;
    std::chrono::milliseconds pause{0};
    bool last = false;
    ServerThread::Reply::Then then = ServerThread::Reply::Then::Close;
    std::shared_ptr<const std::string> filler;
    std::uint64_t fillerLimit = UINT64_MAX;
};

// Bytes on their way, sent from where they are kept, so that a huge
// response costs the server no copy.
struct Outgoing
{
    std::shared_ptr<const std::string> bytes;
    std::size_t sent = 0;
    bool filler = false;
};

struct Client
{
    Socket socket;
    int number = 0;
    std::string received;
    std::deque<Step> steps;
    Clock::time_point nextStepAt{};
    std::deque<Outgoing> outgoing;
    std::shared_ptr<const std::string> endlessBatch;
    std::uint64_t fillerLimit = UINT64_MAX;
    bool closeWhenSent = false;
    // Ended on our side: only the client's end is waited for.
    std::optional<Clock::time_point> closingSince;
    bool toldClosed = false;
};

} // namespace

struct ServerThread::State
{
    Respond respond;
    Greet greet;
    Closed closed;
    Socket listener;
    std::uint16_t port = 0;
    std::list<Client> clients;
    std::atomic<bool> stopping = false;
    std::atomic<int> connectionCount = 0;
    std::atomic<std::uint64_t> bytesSent = 0;
    std::atomic<std::uint64_t> fillerBytesSent = 0;
    std::thread thread;

    void run();
    void accept();
    void receive(Client& client);
    void advance(Client& client, Clock::time_point now);
    // False when the client's connection is over.
    bool send(Client& client);
};

ServerThread::ServerThread(Respond respond, Greet greet, Closed closed)
    : state_(std::make_unique<State>())
{
    if (!quelmor::windows::startWinsock())
        throw std::runtime_error("no Winsock");
    State& s = *state_;
    s.respond = std::move(respond);
    s.greet = std::move(greet);
    s.closed = std::move(closed);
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

ServerThread::~ServerThread()
{
    state_->stopping = true;
    state_->thread.join();
}

std::uint16_t ServerThread::port() const
{
    return state_->port;
}

int ServerThread::connectionCount() const
{
    return state_->connectionCount;
}

std::uint64_t ServerThread::bytesSent() const
{
    return state_->bytesSent;
}

std::uint64_t ServerThread::fillerBytesSent() const
{
    return state_->fillerBytesSent;
}

void ServerThread::State::run()
{
    while (!stopping) {
        fd_set readable, writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener.get(), &readable);
        for (const Client& client : clients) {
            if (readable.fd_count < FD_SETSIZE)
                FD_SET(client.socket.get(), &readable);
            if (!client.outgoing.empty() && writable.fd_count < FD_SETSIZE)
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
            bool open = client->socket.isOpen();
            if (open && !client->closingSince)
                advance(*client, now);
            if (open && !client->closingSince)
                open = send(*client);
            if (client->closingSince && now - *client->closingSince > kClosingWait)
                open = false;
            if (!open && closed && !client->toldClosed)
                closed(client->number);
            if (!open)
                client = clients.erase(client);
            else
                ++client;
        }
    }
}

void ServerThread::State::accept()
{
    for (;;) {
        Socket socket(::accept(listener.get(), nullptr, nullptr));
        if (!socket.isOpen())
            return;
        u_long nonBlocking = 1;
        ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
        Client& client = clients.emplace_back();
        client.socket = std::move(socket);
        client.number = connectionCount++;
        if (greet)
            if (std::optional<std::string> greeting = greet())
                client.outgoing.push_back(
                    {std::make_shared<const std::string>(*greeting), 0, false});
    }
}

void ServerThread::State::receive(Client& client)
{
    char buffer[16 * 1024];
    const int n = ::recv(client.socket.get(), buffer, sizeof buffer, 0);
    if (n <= 0) {
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            client.socket.close();
        return;
    }
    if (client.closingSince)
        return;
    client.received.append(buffer, std::size_t(n));
    // A GET ends with its empty line; what follows it is the next request.
    for (auto end = client.received.find("\r\n\r\n"); end != std::string::npos;
         end = client.received.find("\r\n\r\n")) {
        const std::string request = client.received.substr(0, end + 4);
        client.received.erase(0, end + 4);
        const std::optional<Reply> reply = respond(request, client.number);
        if (!reply)
            continue;
        if (client.steps.empty())
            client.nextStepAt = Clock::now() + reply->delay;
        for (const auto& piece : reply->pieces)
            client.steps.push_back({piece, reply->pause, false, {}, nullptr, UINT64_MAX});
        client.steps.push_back({nullptr, {}, true, reply->then, reply->filler, reply->fillerLimit});
    }
    if (client.received.size() > kLongestRequest)
        client.socket.close();
}

// Queues the pieces that are due, each a pause after the one before; after
// the last, closes, keeps or sends without end.
void ServerThread::State::advance(Client& client, Clock::time_point now)
{
    while (!client.steps.empty() && now >= client.nextStepAt) {
        Step step = std::move(client.steps.front());
        client.steps.pop_front();
        if (!step.last) {
            client.outgoing.push_back({step.bytes, 0, false});
            client.nextStepAt = now + step.pause;
            continue;
        }
        if (step.then == Reply::Then::Close) {
            client.closeWhenSent = true;
        } else if (step.then == Reply::Then::Endless && step.filler && !step.filler->empty()) {
            std::string batch;
            while (batch.size() < kFillerBatch)
                batch += *step.filler;
            client.endlessBatch = std::make_shared<const std::string>(std::move(batch));
            client.fillerLimit = step.fillerLimit;
        }
    }
    if (client.endlessBatch && client.outgoing.empty()) {
        if (fillerBytesSent >= client.fillerLimit)
            client.closeWhenSent = true;
        else
            client.outgoing.push_back({client.endlessBatch, 0, true});
    }
}

bool ServerThread::State::send(Client& client)
{
    while (!client.outgoing.empty()) {
        Outgoing& out = client.outgoing.front();
        const std::size_t left = out.bytes->size() - out.sent;
        if (left > 0) {
            const int n = ::send(client.socket.get(), out.bytes->data() + out.sent,
                                 int(std::min<std::size_t>(left, 1 << 20)), 0);
            if (n <= 0)
                return n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK;
            out.sent += std::size_t(n);
            bytesSent += std::uint64_t(n);
            if (out.filler)
                fillerBytesSent += std::uint64_t(n);
            if (out.sent < out.bytes->size())
                continue;
        }
        client.outgoing.pop_front();
    }
    if (client.closeWhenSent) {
        ::shutdown(client.socket.get(), SD_SEND);
        client.closingSince = Clock::now();
        // Over for the server, as a server counts its connections.
        if (closed)
            closed(client.number);
        client.toldClosed = true;
    }
    return true;
}

std::uint16_t closedLoopbackPort()
{
    quelmor::windows::startWinsock();
    const Socket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // Closed again as it goes: the port was free and is free again.
    return ntohs(address.sin_port);
}
