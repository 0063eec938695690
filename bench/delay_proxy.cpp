// SPDX-License-Identifier: GPL-3.0-or-later
// Relays TCP connections to a server, delaying every piece of data by a fixed
// time in each direction: a link whose round trip is twice the delay, in
// front of a server on this machine.
//   delay_proxy --upstream IPV4:PORT --delay-ms MS [--handshake] [--port-file FILE]
// Listens on 127.0.0.1 on a free port, printed as "port=N" and written to FILE,
// and relays until it is killed. For each accepted connection it connects to
// the server at once; what either side sends reaches the other MS later, in
// order, and so does a side's end of sending (a half-close): a server's close
// reaches the client after the data before it. With --handshake a client's
// first bytes on a new connection go one round trip later still, as over a
// real link, where TCP's handshake takes a round trip before a client may
// send anything. One thread, epoll, and a queue of timers.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <queue>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, as the timerfd

// What one direction of one connection holds before it stops reading, as a
// TCP window would: at a 10 ms delay that still carries 100 MB/s, far more
// than a catalogue's transfers need.
constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
// HTTP clients open a few connections to one server (browsers six); more at
// once wait in the listening queue. With the limit above, this bounds the
// memory held to 128 MiB.
constexpr std::size_t kMaxConnections = 64;
// The most read in one go.
constexpr std::size_t kReadChunk = 64 * 1024;
// A delay of more than ten seconds is no link one would time a program over.
constexpr long kMaxDelayMs = 10'000;
// Connections the kernel keeps waiting to be accepted.
constexpr int kListenBacklog = 128;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "delay_proxy: %s\n", why.c_str());
    std::exit(1);
}

// A piece of data read from one side, due at the other at `due`; an empty
// piece with `end` set is the side's end of sending.
struct Piece
{
    Clock::time_point due;
    std::string bytes;
    bool end = false;
};

// One direction of a connection: from one socket to the other.
struct Direction
{
    int from = -1;
    int to = -1;
    std::deque<Piece> pieces;
    std::size_t queued = 0;  // bytes in `pieces`
    std::size_t written = 0; // of the first piece
    bool readEnded = false;  // `from` has ended its sending
    bool blocked = false;    // `to` takes no more for now
    bool delivered = false;  // the end has reached `to`
};

// What epoll watches a socket for; a socket that waits for nothing is taken
// out, since epoll reports a hang-up to every socket it holds.
struct Interest
{
    std::uint32_t events = 0;
    bool added = false;
};

struct Connection
{
    std::uint64_t id = 0;
    bool connected = false; // to the server
    // The client may send from then on: the handshake's round trip after the
    // connection came.
    Clock::time_point mayReadFrom;
    Direction up;   // client to server
    Direction down; // server to client
    Interest client;
    Interest server;
};

struct Timer
{
    Clock::time_point due;
    std::uint64_t connection;
    bool up;
    bool operator>(const Timer& other) const { return due > other.due; }
};

class Proxy
{
public:
    Proxy(sockaddr_in upstream, std::chrono::milliseconds delay, bool handshake);
    std::uint16_t port() const { return port_; }
    [[noreturn]] void run();

private:
    void accept();
    void onEvent(std::uint64_t key, std::uint32_t events);
    void read(Connection& connection, Direction& direction, Clock::time_point now);
    void deliver(Connection& connection, Direction& direction, Clock::time_point now);
    void watch(Connection& connection);
    void setInterest(int fd, std::uint64_t key, Interest& interest, std::uint32_t events);
    void drop(Connection& connection);
    void armTimer();
    void setListening(bool on);

    sockaddr_in upstream_;
    std::chrono::milliseconds delay_;
    bool handshake_;
    int epoll_ = -1;
    int listen_ = -1;
    int timer_ = -1;
    std::uint16_t port_ = 0;
    bool listening_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
};

// Epoll keys: the listening socket, the timer, or a connection's id times
// two, plus one for its server side.
constexpr std::uint64_t kListenKey = 0;
constexpr std::uint64_t kTimerKey = 1;

Proxy::Proxy(sockaddr_in upstream, std::chrono::milliseconds delay, bool handshake)
    : upstream_(upstream), delay_(delay), handshake_(handshake)
{
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (epoll_ < 0 || timer_ < 0 || listen_ < 0)
        fail(std::string("cannot set up: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // a free port
    socklen_t length = sizeof address;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(listen_, kListenBacklog) < 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        fail(std::string("cannot listen: ") + std::strerror(errno));
    port_ = ntohs(address.sin_port);
    epoll_event event{EPOLLIN, {.u64 = kTimerKey}};
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, timer_, &event);
    event = {EPOLLIN, {.u64 = kListenKey}};
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &event);
    listening_ = true;
}

void Proxy::run()
{
    std::vector<epoll_event> events(64);
    for (;;) {
        const int count = ::epoll_wait(epoll_, events.data(), int(events.size()), -1);
        if (count < 0 && errno != EINTR)
            fail(std::string("epoll_wait: ") + std::strerror(errno));
        for (int i = 0; i < count; ++i) {
            const std::uint64_t key = events[std::size_t(i)].data.u64;
            if (key == kListenKey) {
                accept();
            } else if (key == kTimerKey) {
                std::uint64_t expirations;
                while (::read(timer_, &expirations, sizeof expirations) > 0) {
                }
                const auto now = Clock::now();
                while (!timers_.empty() && timers_.top().due <= now) {
                    const Timer due = timers_.top();
                    timers_.pop();
                    // A connection dropped since has left its timers behind.
                    if (const auto found = connections_.find(due.connection);
                        found != connections_.end()) {
                        Connection& connection = *found->second;
                        deliver(connection, due.up ? connection.up : connection.down, now);
                    }
                }
            } else {
                onEvent(key, events[std::size_t(i)].events);
            }
        }
        armTimer();
    }
}

void Proxy::setListening(bool on)
{
    if (on == listening_)
        return;
    epoll_event event{on ? std::uint32_t(EPOLLIN) : 0u, {.u64 = kListenKey}};
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listen_, &event);
    listening_ = on;
}

void Proxy::accept()
{
    while (connections_.size() < kMaxConnections) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            break;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Small pieces go out as they fall due, not held back for one another.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (server < 0 || (::connect(server, reinterpret_cast<const sockaddr*>(&upstream_),
                                     sizeof upstream_) < 0 &&
                           errno != EINPROGRESS)) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->id = nextId_++;
        connection->mayReadFrom = Clock::now() + (handshake_ ? 2 * delay_ : Clock::duration(0));
        connection->up.from = connection->down.to = client;
        connection->up.to = connection->down.from = server;
        Connection& added = *connection;
        connections_.emplace(added.id, std::move(connection));
        watch(added);
    }
    setListening(connections_.size() < kMaxConnections);
}

void Proxy::onEvent(std::uint64_t key, std::uint32_t events)
{
    const auto found = connections_.find(key / 2);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    const bool serverSide = key % 2;
    const auto now = Clock::now();
    if ((events & EPOLLERR) && (connection.connected || !serverSide)) {
        // A reset: the other side learns of it at once, as a closed connection.
        drop(connection);
        return;
    }
    if (serverSide && !connection.connected && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(connection.up.to, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            drop(connection);
            return;
        }
        connection.connected = true;
        deliver(connection, connection.up, now);
        if (!connections_.count(key / 2))
            return;
    }
    // A hang-up is met as the read's end of data.
    Direction& from = serverSide ? connection.down : connection.up;
    if (events & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
        read(connection, from, now);
        if (!connections_.count(key / 2))
            return;
    }
    Direction& to = serverSide ? connection.up : connection.down;
    if ((events & EPOLLOUT) && to.blocked) {
        to.blocked = false;
        deliver(connection, to, now);
        if (!connections_.count(key / 2))
            return;
    }
    watch(connection);
}

void Proxy::read(Connection& connection, Direction& direction, Clock::time_point now)
{
    if (direction.readEnded)
        return;
    char buffer[kReadChunk];
    while (direction.queued < kMaxQueuedBytes) {
        const auto n = ::recv(direction.from, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n < 0) {
            drop(connection);
            return;
        }
        // Each piece has a timer of its own: its time to be written.
        const bool up = &direction == &connection.up;
        const Clock::time_point due = (up ? std::max(now, connection.mayReadFrom) : now) + delay_;
        timers_.push({due, connection.id, up});
        if (n == 0) {
            direction.pieces.push_back({due, {}, true});
            direction.readEnded = true;
            return;
        }
        direction.pieces.push_back({due, std::string(buffer, std::size_t(n)), false});
        direction.queued += std::size_t(n);
    }
}

void Proxy::deliver(Connection& connection, Direction& direction, Clock::time_point now)
{
    const bool toServer = &direction == &connection.up;
    if (toServer && !connection.connected)
        return; // the connection's set-up delivers what is due
    while (!direction.blocked && !direction.pieces.empty() && direction.pieces.front().due <= now) {
        Piece& piece = direction.pieces.front();
        if (piece.end) {
            ::shutdown(direction.to, SHUT_WR);
            direction.delivered = true;
            direction.pieces.pop_front();
            break;
        }
        const auto n = ::send(direction.to, piece.bytes.data() + direction.written,
                              piece.bytes.size() - direction.written, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            direction.blocked = true;
            break;
        }
        if (n < 0) {
            drop(connection);
            return;
        }
        direction.written += std::size_t(n);
        if (direction.written == piece.bytes.size()) {
            direction.queued -= piece.bytes.size();
            direction.written = 0;
            direction.pieces.pop_front();
        }
    }
    if (connection.up.delivered && connection.down.delivered) {
        drop(connection);
        return;
    }
    watch(connection);
}

// Asks epoll for what the connection waits on: reading where the queue has
// room and the side still sends, writing where a side takes no more or the
// server's connection is being made.
void Proxy::watch(Connection& connection)
{
    const auto wanted = [](const Direction& from, const Direction& to, bool connecting) {
        std::uint32_t events = 0;
        if (!from.readEnded && from.queued < kMaxQueuedBytes)
            events |= EPOLLIN;
        if (to.blocked || connecting)
            events |= EPOLLOUT;
        return events;
    };
    const std::uint32_t client = wanted(connection.up, connection.down, false);
    const std::uint32_t server = wanted(connection.down, connection.up, !connection.connected);
    setInterest(connection.up.from, connection.id * 2, connection.client, client);
    setInterest(connection.up.to, connection.id * 2 + 1, connection.server, server);
}

void Proxy::setInterest(int fd, std::uint64_t key, Interest& interest, std::uint32_t events)
{
    if (events == interest.events && (interest.added || events == 0))
        return;
    epoll_event event{events, {.u64 = key}};
    if (events == 0)
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    else
        ::epoll_ctl(epoll_, interest.added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
    interest = {events, events != 0};
}

void Proxy::drop(Connection& connection)
{
    ::close(connection.up.from);
    ::close(connection.up.to);
    connections_.erase(connection.id);
    setListening(true);
}

void Proxy::armTimer()
{
    itimerspec when{};
    if (!timers_.empty()) {
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
            timers_.top().due.time_since_epoch());
        when.it_value = {since.count() / 1'000'000'000, since.count() % 1'000'000'000};
        // Zero would disarm the timer; a time long past fires it at once.
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
    }
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}

long number(const std::string& text, long most)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
        fail("not a number from 0 to " + std::to_string(most) + ": " + text);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string upstream;
    std::string portFile;
    long delay = -1;
    bool handshake = false;
    bool understood = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--handshake") {
            handshake = true;
            continue;
        }
        if (i + 1 == args.size()) {
            understood = false;
            break;
        }
        const std::string& value = args[++i];
        if (args[i - 1] == "--upstream")
            upstream = value;
        else if (args[i - 1] == "--delay-ms")
            delay = number(value, kMaxDelayMs);
        else if (args[i - 1] == "--port-file")
            portFile = value;
        else
            fail("unknown option " + args[i - 1]);
    }
    const auto colon = upstream.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!understood || delay < 0 || colon == std::string::npos ||
        ::inet_pton(AF_INET, upstream.substr(0, colon).c_str(), &address.sin_addr) != 1)
        fail("usage: delay_proxy --upstream IPV4:PORT --delay-ms MS [--handshake] [--port-file "
             "FILE]");
    address.sin_port = htons(std::uint16_t(number(upstream.substr(colon + 1), 65535)));

    Proxy proxy(address, std::chrono::milliseconds(delay), handshake);
    if (!portFile.empty()) {
        // Written whole under another name first, so that no reader finds it half made.
        const std::string partial = portFile + ".partial";
        std::ofstream(partial) << proxy.port() << '\n';
        if (std::rename(partial.c_str(), portFile.c_str()) != 0)
            fail("cannot write " + portFile);
    }
    std::printf("port=%u\n", unsigned(proxy.port()));
    std::fflush(stdout);
    proxy.run();
}
