// SPDX-License-Identifier: GPL-3.0-or-later
// Connection.h on Linux: the host looked up on a thread of its own, our own
// non-blocking connects, http over a socket of our own and https over Qt's
// TLS socket.
#include "platform/Connection.h"

#include "platform/EventLoop.h"
#include "platform/SecondsText.h"
#include "platform/linux/FileDescriptor.h"
#include "platform/linux/HostLookup.h"
#include "platform/linux/PlainSocket.h"
#include "platform/linux/TcpConnector.h"

#include <QSslSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <utility>

namespace quelmor {
namespace {

// An IPv6 literal stands in brackets in an address but not as a name.
QString hostName(const std::string& host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return QString::fromLatin1(host.substr(1, host.size() - 2));
    return QString::fromLatin1(host);
}

} // namespace

struct Connection::State
{
    State(const Address& where, const Limits& waits, ConnectionEvents& told)
        : address(where), limits(waits), events(&told), connectLimit([this] { giveUp(); })
    {}
    ~State();

    void open();
    void connectTo(std::vector<SocketAddress> addresses);
    void takeOver(FileDescriptor socket);
    void startTls(FileDescriptor socket);
    void tlsEnded();
    void ready();
    void giveUp();
    void fail(ConnectFailure::Kind kind, std::string reason);
    void closed();

    Address address;
    Limits limits;
    ConnectionEvents* events;
    // Runs from the start until the connection is made.
    Timer connectLimit;
    std::unique_ptr<HostLookup> lookup;
    std::unique_ptr<TcpConnector> connector;
    // http goes over a socket of our own, https over Qt's TLS socket.
    std::unique_ptr<PlainSocket> plain;
    QSslSocket* tls = nullptr;
    bool connected = false;
    bool ended = false;
    Lifetime lifetime;
};

Connection::State::~State()
{
    // Nothing more is sent for a dropped connection, nor waited for, and no
    // one hears of its end. The socket may be signalling this very moment.
    if (tls) {
        tls->disconnect();
        tls->abort();
        tls->deleteLater();
    }
}

void Connection::State::open()
{
    connectLimit.start(limits.connect);
    lookup = std::make_unique<HostLookup>(address.host, [this](auto addresses) {
        if (addresses.empty())
            return fail(ConnectFailure::Kind::HostNotFound, "host not found");
        connectTo(std::move(addresses));
    });
}

void Connection::State::connectTo(std::vector<SocketAddress> addresses)
{
    connector = std::make_unique<TcpConnector>(
        std::move(addresses), address.port, limits.nextAddress,
        [this](FileDescriptor socket) { takeOver(std::move(socket)); },
        [this](int error) {
            if (error == ECONNREFUSED)
                return fail(ConnectFailure::Kind::Refused, "connection refused");
            fail(ConnectFailure::Kind::Other, "connect failed: error #" + std::to_string(error) +
                                                  " (" + std::strerror(error) + ")");
        });
    connector->start();
}

void Connection::State::takeOver(FileDescriptor socket)
{
    if (address.tls)
        return startTls(std::move(socket));
    plain = std::make_unique<PlainSocket>(
        std::move(socket), [this] { events->received(); }, [this] { closed(); });
    ready();
}

void Connection::State::startTls(FileDescriptor socket)
{
    tls = new QSslSocket;
    if (!tls->setSocketDescriptor(socket.get()))
        return fail(ConnectFailure::Kind::Other,
                    "connect failed: " + tls->errorString().toStdString());
    socket.release(); // the TLS socket owns it now
    QObject::connect(tls, &QSslSocket::readyRead, [this] {
        if (connected)
            events->received();
    });
    QObject::connect(tls, &QSslSocket::disconnected, [this] { tlsEnded(); });
    QObject::connect(tls, &QSslSocket::errorOccurred, [this] { tlsEnded(); });
    QObject::connect(tls, &QSslSocket::encrypted, [this] { ready(); });
    // Unverified certificates are never ignored: the handshake fails on them.
    tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls->setPeerVerifyName(hostName(address.host));
    tls->startClientEncryption();
}

void Connection::State::tlsEnded()
{
    if (!connected)
        return fail(ConnectFailure::Kind::Tls,
                    "TLS handshake failed: " + tls->errorString().toStdString());
    closed();
}

void Connection::State::ready()
{
    connectLimit.stop();
    connected = true;
    events->connected();
}

// The connect time limit passed: whatever is under way is dropped, from the
// timer, not from any of their own calls.
void Connection::State::giveUp()
{
    lookup.reset();
    connector.reset();
    if (tls) {
        tls->disconnect();
        tls->abort();
    }
    fail(ConnectFailure::Kind::TimeLimit,
         "could not connect within " + secondsText(limits.connect));
}

void Connection::State::fail(ConnectFailure::Kind kind, std::string reason)
{
    connectLimit.stop();
    if (std::exchange(ended, true))
        return;
    events->failed({kind, std::move(reason)});
}

void Connection::State::closed()
{
    if (std::exchange(ended, true))
        return;
    events->closed();
}

Connection::Connection(const Address& address, const Limits& limits, ConnectionEvents& events)
    : state_(std::make_unique<State>(address, limits, events))
{
    // Everything is told from the event loop, never from here.
    postLater(state_->lifetime, [state = state_.get()] { state->open(); });
}

Connection::~Connection() = default;

void Connection::setEvents(ConnectionEvents& events)
{
    state_->events = &events;
}

bool Connection::isOpen() const
{
    if (!state_->connected || state_->ended)
        return false;
    return state_->plain ? state_->plain->isOpen()
                         : state_->tls->state() == QAbstractSocket::ConnectedState;
}

bool Connection::hasUnaskedBytes() const
{
    if (!state_->connected)
        return false;
    if (state_->plain)
        return state_->plain->hasUnaskedBytes();
    if (state_->tls->bytesAvailable() > 0)
        return true;
    // Bytes the socket has not taken from the system yet count as well.
    char byte;
    const auto fd = int(state_->tls->socketDescriptor());
    return fd >= 0 && ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void Connection::send(std::string_view bytes)
{
    if (!state_->connected)
        return;
    if (state_->plain)
        return state_->plain->send(bytes);
    state_->tls->write(bytes.data(), qint64(bytes.size()));
}

bool Connection::takeInto(std::string& bytes)
{
    if (!state_->connected)
        return false;
    if (state_->plain)
        return state_->plain->takeInto(bytes);
    const qint64 available = state_->tls->bytesAvailable();
    if (available <= 0)
        return false;
    const std::size_t size = bytes.size();
    bytes.resize(size + std::size_t(available));
    const qint64 n = state_->tls->read(bytes.data() + size, available);
    bytes.resize(size + std::size_t(std::max<qint64>(n, 0)));
    return n > 0;
}

} // namespace quelmor
