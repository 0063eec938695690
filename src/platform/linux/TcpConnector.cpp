// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/TcpConnector.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quelmor {

namespace {

void setPort(SocketAddress& address, std::uint16_t port)
{
    if (address.family() == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&address.storage)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&address.storage)->sin_port = htons(port);
}

// The resolver's order with the two families taking turns, the first
// address's family first (RFC 8305, section 4): a network that lacks one
// family costs the next-address delay, not one delay per address of it.
std::vector<SocketAddress> interleaveFamilies(const std::vector<SocketAddress>& addresses,
                                              std::uint16_t port)
{
    if (addresses.empty())
        return addresses;
    const int firstFamily = addresses.front().family();
    std::vector<SocketAddress> first, other;
    for (SocketAddress address : addresses) {
        setPort(address, port);
        (address.family() == firstFamily ? first : other).push_back(address);
    }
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

TcpConnector::TcpConnector(std::vector<SocketAddress> addresses, std::uint16_t port,
                           std::chrono::milliseconds nextAddressDelay, Connected connected,
                           Failed failed)
    : addresses_(interleaveFamilies(addresses, port)), error_(EHOSTUNREACH),
      nextAddressDelay_(nextAddressDelay), nextAddressTimer_([this] { tryNextAddress(); }),
      connected_(std::move(connected)), failed_(std::move(failed))
{}

void TcpConnector::start()
{
    tryNextAddress();
}

// Starts a connect to the next address that does not fail on the spot; fails
// when none is left and no attempt is under way.
void TcpConnector::tryNextAddress()
{
    nextAddressTimer_.stop();
    while (next_ < addresses_.size()) {
        const SocketAddress& target = addresses_[next_++];
        FileDescriptor socket(
            ::socket(target.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket.isOpen()) {
            error_ = errno;
            continue;
        }
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target.storage),
                      target.length) == 0)
            return win(std::move(socket));
        error_ = errno;
        if (error_ != EINPROGRESS)
            continue;

        const std::size_t index = attempts_.size();
        auto writable = std::make_unique<SocketWatch>(socket.get(), SocketWatch::For::Writing,
                                                      [this, index] { attemptEnded(index); });
        attempts_.push_back({std::move(socket), std::move(writable)});
        if (next_ < addresses_.size())
            nextAddressTimer_.start(nextAddressDelay_);
        return;
    }
    if (!attemptsPending()) {
        // Told once, and whoever hears it may destroy the connector.
        const Failed failed = std::move(failed_);
        failed(error_);
    }
}

void TcpConnector::attemptEnded(std::size_t index)
{
    Attempt& attempt = attempts_[index];
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(attempt.socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0)
        return win(std::move(attempt.socket));
    error_ = error;
    // The watch goes before the socket it watches is closed.
    attempt.writable.reset();
    attempt.socket = {};
    // A refusal need not wait for the delay: the next address goes at once.
    tryNextAddress();
}

void TcpConnector::win(FileDescriptor socket)
{
    nextAddressTimer_.stop();
    // The attempts still under way are dropped, and with them their connects.
    attempts_.clear();
    next_ = addresses_.size();
    const Connected connected = std::move(connected_);
    connected(std::move(socket));
}

bool TcpConnector::attemptsPending() const
{
    for (const Attempt& attempt : attempts_)
        if (attempt.socket.isOpen())
            return true;
    return false;
}

} // namespace quelmor
