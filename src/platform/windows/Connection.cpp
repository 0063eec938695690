// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Connection.h"

#include "platform/EventLoop.h"
#include "platform/SecondsText.h"
#include "platform/windows/Connector.h"
#include "platform/windows/HostLookup.h"
#include "platform/windows/ServerCertificate.h"
#include "platform/windows/SocketStream.h"
#include "platform/windows/SocketWatch.h"
#include "platform/windows/SystemReason.h"
#include "platform/windows/TlsSession.h"

namespace quelmor {
namespace {

using namespace windows;

// What is kept for a reader that does not come: a server that sends without
// end to a connection kept for a later transfer is not read further.
constexpr std::size_t kHeldLimit = 256 * 1024;

ConnectFailure tlsFailure(const std::string& reason)
{
    return {ConnectFailure::Kind::Tls, "TLS handshake failed: " + reason};
}

} // namespace

// Everything a connection goes through: the lookup, the connects, the TLS
// handshake, then the bytes each way. What it tells its user goes through
// the event loop, one event a round, so that the user may destroy it in any
// of them and nothing of it is touched after.
struct Connection::State final : private SocketListener
{
    State(const Address& where, const Limits& times, ConnectionEvents& user)
        : address(where), limits(times), events(&user), connectLimit([this] {
              fail({ConnectFailure::Kind::TimeLimit,
                    "could not connect within " + secondsText(this->limits.connect)});
          })
    {}

    void open();
    void lookedUp(const std::vector<SocketAddress>& addresses);
    void connectorEnded(Socket socket, int error);
    void socketEvent(SOCKET socket, long event, int error) override;
    void pull();
    bool advanceTls();
    void sendBytes(std::string_view bytes);
    void becomeConnected();
    void fail(ConnectFailure failure);
    void tellReceived();
    void tellClosed();
    std::size_t held() const { return received.size() + encrypted.size(); }

    Address address;
    Limits limits;
    ConnectionEvents* events;
    Timer connectLimit;
    std::unique_ptr<HostLookup> lookup;
    std::unique_ptr<Connector> connector;
    std::unique_ptr<TlsSession> tls;
    std::unique_ptr<SocketStream> stream;
    // Goes before the socket it watches.
    std::unique_ptr<SocketWatch> watch;
    // What arrived for the user, and TLS records not yet decrypted.
    std::string received;
    std::string encrypted;
    bool connected = false;
    // Failed, or closed by the server: nothing more is told but what is
    // already on its way.
    bool failed = false;
    bool serverEnded = false;
    bool closedTold = false;
    bool receivedTold = false;
    // The held limit was met with bytes still in the system.
    bool readingPaused = false;
    // Last, so that it goes first: nothing posted runs once destruction began.
    Lifetime lifetime;
};

void Connection::State::open()
{
    connectLimit.start(limits.connect);
    lookup = std::make_unique<HostLookup>(
        address.host, address.port,
        [this](const std::vector<SocketAddress>& addresses) { lookedUp(addresses); });
}

void Connection::State::lookedUp(const std::vector<SocketAddress>& addresses)
{
    if (addresses.empty())
        return fail({ConnectFailure::Kind::HostNotFound, "host not found"});
    connector = std::make_unique<Connector>(
        addresses, limits.nextAddress,
        [this](Socket socket, int error) { connectorEnded(std::move(socket), error); });
}

void Connection::State::connectorEnded(Socket socket, int error)
{
    if (!socket.isOpen()) {
        if (error == WSAECONNREFUSED)
            return fail({ConnectFailure::Kind::Refused, "connection refused"});
        return fail({ConnectFailure::Kind::Other, "connect failed: " + systemReason(DWORD(error))});
    }
    stream = std::make_unique<SocketStream>(std::move(socket));
    watch = std::make_unique<SocketWatch>(stream->handle(), FD_READ | FD_WRITE | FD_CLOSE,
                                          static_cast<SocketListener&>(*this));
    if (watch->error() != 0)
        return fail({ConnectFailure::Kind::Other,
                     "connect failed: " + systemReason(DWORD(watch->error()))});
    if (!address.tls)
        return becomeConnected();
    tls = std::make_unique<TlsSession>(bareHost(address.host));
    std::string hello;
    if (tls->handshake(encrypted, hello) != TlsSession::Progress::Continue)
        return fail(tlsFailure(tls->failure()));
    stream->send(hello);
}

void Connection::State::socketEvent(SOCKET, long event, int)
{
    if (failed)
        return;
    if (event & FD_WRITE)
        stream->sendMore();
    if (event & (FD_READ | FD_CLOSE))
        pull();
}

// Takes what arrived from the system, up to the held limit, through TLS when
// it is on; tells the user of it, and of the end.
void Connection::State::pull()
{
    if (!stream || failed || serverEnded)
        return;
    readingPaused = false;
    while (held() < kHeldLimit) {
        const auto got = stream->receive(tls ? encrypted : received, kHeldLimit - held());
        if (tls && !advanceTls())
            return;
        if (got.ended)
            serverEnded = true;
        if (got.ended || got.count == 0 || serverEnded)
            break;
    }
    if (!serverEnded && held() >= kHeldLimit)
        readingPaused = true;
    if (!connected) {
        if (serverEnded)
            fail(tlsFailure("the server closed the connection"));
        return;
    }
    if (!received.empty())
        tellReceived();
    if (serverEnded)
        tellClosed();
}

// Goes on with the handshake or decrypts records; false when it failed and
// the failure was told.
bool Connection::State::advanceTls()
{
    std::string answer;
    if (!connected) {
        const TlsSession::Progress progress = tls->handshake(encrypted, answer);
        stream->send(answer);
        if (progress == TlsSession::Progress::Failed) {
            fail(tlsFailure(tls->failure()));
            return false;
        }
        if (progress == TlsSession::Progress::Continue)
            return true;
        const Certificate certificate = tls->serverCertificate();
        if (auto failure = certificateFailure(certificate.get(), bareHost(address.host))) {
            fail(tlsFailure(*failure));
            return false;
        }
        becomeConnected();
        answer.clear();
    }
    // A record that cannot be read breaks the connection as a reset would.
    if (tls->decrypt(encrypted, received, answer) != TlsSession::Read::More) {
        serverEnded = true;
        encrypted.clear();
    }
    stream->send(answer);
    return true;
}

void Connection::State::sendBytes(std::string_view bytes)
{
    if (!tls)
        return stream->send(bytes);
    std::string records;
    if (tls->encrypt(bytes, records))
        stream->send(records);
}

void Connection::State::becomeConnected()
{
    connected = true;
    connectLimit.stop();
    postLater(lifetime, [this] { events->connected(); });
}

void Connection::State::fail(ConnectFailure failure)
{
    if (std::exchange(failed, true))
        return;
    connectLimit.stop();
    watch.reset();
    stream.reset();
    postLater(lifetime, [this, failure = std::move(failure)] { events->failed(failure); });
}

void Connection::State::tellReceived()
{
    if (std::exchange(receivedTold, true))
        return;
    postLater(lifetime, [this] {
        receivedTold = false;
        events->received();
    });
}

void Connection::State::tellClosed()
{
    if (std::exchange(closedTold, true))
        return;
    postLater(lifetime, [this] { events->closed(); });
}

Connection::Connection(const Address& address, const Limits& limits, ConnectionEvents& events)
    : state_(std::make_unique<State>(address, limits, events))
{
    state_->open();
}

Connection::~Connection() = default;

void Connection::setEvents(ConnectionEvents& events)
{
    state_->events = &events;
}

bool Connection::isOpen() const
{
    return state_->connected && !state_->failed && !state_->serverEnded;
}

bool Connection::hasUnaskedBytes() const
{
    return !state_->received.empty() || !state_->encrypted.empty() ||
           (state_->stream && state_->stream->hasBytesInSystem());
}

void Connection::send(std::string_view bytes)
{
    if (isOpen())
        state_->sendBytes(bytes);
}

bool Connection::takeInto(std::string& bytes)
{
    State& s = *state_;
    if (s.received.empty())
        return false;
    bytes.append(s.received);
    s.received.clear();
    if (s.readingPaused) {
        s.readingPaused = false;
        postLater(s.lifetime, [&s] { s.pull(); });
    }
    return true;
}

} // namespace quelmor
