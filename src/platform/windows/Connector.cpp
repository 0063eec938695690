// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/Connector.h"

#include <memory>

namespace quelmor::windows {
namespace {

// The resolver's order with the two families taking turns, the first
// address's family first (RFC 8305, section 4): a network that lacks one
// family costs the next-address delay, not one delay per address of it.
std::vector<SocketAddress> interleaveFamilies(const std::vector<SocketAddress>& addresses)
{
    if (addresses.empty())
        return addresses;
    const int firstFamily = addresses.front().family();
    std::vector<SocketAddress> first, other;
    for (const SocketAddress& address : addresses)
        (address.family() == firstFamily ? first : other).push_back(address);
    std::vector<SocketAddress> ordered;
    for (std::size_t i = 0; i < first.size() || i < other.size(); ++i) {
        if (i < first.size())
            ordered.push_back(first[i]);
        if (i < other.size())
            ordered.push_back(other[i]);
    }
    return ordered;
}

} // namespace

Connector::Connector(const std::vector<SocketAddress>& addresses,
                     std::chrono::milliseconds nextAddressDelay, Ended ended)
    : addresses_(interleaveFamilies(addresses)), nextAddressTimer_([this] { tryNextAddress(); }),
      nextAddressDelay_(nextAddressDelay), ended_(std::move(ended))
{
    if (!startWinsock()) {
        error_ = WSASYSNOTREADY;
        next_ = addresses_.size();
    }
    tryNextAddress();
}

Connector::~Connector() = default;

// Starts a connect to the next address that does not fail on the spot; ends
// when none is left and no attempt is under way.
void Connector::tryNextAddress()
{
    nextAddressTimer_.stop();
    while (next_ < addresses_.size()) {
        const SocketAddress& address = addresses_[next_++];
        Socket socket(::socket(address.family(), SOCK_STREAM, IPPROTO_TCP));
        if (!socket.isOpen()) {
            error_ = WSAGetLastError();
            continue;
        }
        // Not inherited by a program started meanwhile (a player).
        SetHandleInformation(reinterpret_cast<HANDLE>(socket.get()), HANDLE_FLAG_INHERIT, 0);
        auto watch = std::make_unique<SocketWatch>(socket.get(), FD_CONNECT,
                                                   static_cast<SocketListener&>(*this));
        if (watch->error() != 0) {
            error_ = watch->error();
            continue;
        }
        if (::connect(socket.get(), address.get(), address.length) == 0)
            return end(std::move(socket), 0);
        if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) {
            error_ = error;
            continue;
        }
        attempts_.push_back({std::move(socket), std::move(watch)});
        if (next_ < addresses_.size())
            nextAddressTimer_.start(nextAddressDelay_);
        return;
    }
    for (const Attempt& attempt : attempts_)
        if (attempt.socket.isOpen())
            return;
    end(Socket(), error_);
}

void Connector::socketEvent(SOCKET socket, long event, int error)
{
    if (!(event & FD_CONNECT))
        return;
    for (Attempt& attempt : attempts_) {
        if (attempt.socket.get() != socket)
            continue;
        // The watch goes before the socket it watches is handed on or closed.
        attempt.watch.reset();
        if (error == 0)
            return end(std::move(attempt.socket), 0);
        error_ = error;
        attempt.socket.close();
        // A refusal need not wait for the delay: the next address goes at once.
        return tryNextAddress();
    }
}

void Connector::end(Socket socket, int error)
{
    if (over_)
        return;
    over_ = true;
    nextAddressTimer_.stop();
    // The attempts still under way are dropped, and with them their connects.
    attempts_.clear();
    next_ = addresses_.size();
    // A socket cannot sit in a copyable closure: it waits in a shared one.
    // The closure holds its own `ended`, which may destroy this connector.
    auto winner = std::make_shared<Socket>(std::move(socket));
    postLater(lifetime_, [ended = ended_, winner, error] { ended(std::move(*winner), error); });
}

} // namespace quelmor::windows
