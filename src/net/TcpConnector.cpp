// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/TcpConnector.h"

#include <QSocketNotifier>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quelmor {

namespace {

socklen_t toSockaddr(const QHostAddress& address, std::uint16_t port, sockaddr_storage& out)
{
    out = {};
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, bytes.c, sizeof bytes.c);
        std::memcpy(&out, &in6, sizeof in6);
        return sizeof in6;
    }
    sockaddr_in in4{};
    in4.sin_family = AF_INET;
    in4.sin_port = htons(port);
    in4.sin_addr.s_addr = htonl(address.toIPv4Address());
    std::memcpy(&out, &in4, sizeof in4);
    return sizeof in4;
}

// The resolver's order with the two families taking turns, the first
// address's family first (RFC 8305, section 4): a network that lacks one
// family costs the next-address delay, not one delay per address of it.
QList<QHostAddress> interleaveFamilies(const QList<QHostAddress>& addresses)
{
    if (addresses.isEmpty())
        return addresses;
    const auto firstFamily = addresses.front().protocol();
    QList<QHostAddress> first, other;
    for (const QHostAddress& address : addresses)
        (address.protocol() == firstFamily ? first : other).append(address);
    QList<QHostAddress> ordered;
    for (qsizetype i = 0; i < first.size() || i < other.size(); ++i) {
        if (i < first.size())
            ordered.append(first[i]);
        if (i < other.size())
            ordered.append(other[i]);
    }
    return ordered;
}

} // namespace

TcpConnector::TcpConnector(QList<QHostAddress> addresses, std::uint16_t port,
                           std::chrono::milliseconds nextAddressDelay, QObject* parent)
    : QObject(parent), addresses_(interleaveFamilies(addresses)), port_(port), error_(EHOSTUNREACH)
{
    nextAddressTimer_.setSingleShot(true);
    nextAddressTimer_.setInterval(nextAddressDelay);
    connect(&nextAddressTimer_, &QTimer::timeout, this, &TcpConnector::tryNextAddress);
}

TcpConnector::~TcpConnector() = default;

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
        sockaddr_storage target;
        const socklen_t length = toSockaddr(addresses_[next_++], port_, target);
        FileDescriptor socket(
            ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket.isOpen()) {
            error_ = errno;
            continue;
        }
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), length) == 0)
            return win(std::move(socket));
        error_ = errno;
        if (error_ != EINPROGRESS)
            continue;

        const std::size_t index = attempts_.size();
        auto writable =
            std::make_unique<QSocketNotifier>(qintptr(socket.get()), QSocketNotifier::Write);
        // The notifier is not destroyed while it signals: what follows runs
        // from the event loop.
        connect(writable.get(), &QSocketNotifier::activated, this, [this, index] {
            attempts_[index].writable->setEnabled(false);
            QMetaObject::invokeMethod(
                this, [this, index] { attemptEnded(index); }, Qt::QueuedConnection);
        });
        attempts_.push_back({std::move(socket), std::move(writable)});
        if (next_ < addresses_.size())
            nextAddressTimer_.start();
        return;
    }
    if (!attemptsPending())
        emit failed(error_);
}

void TcpConnector::attemptEnded(std::size_t index)
{
    // An attempt dropped since, by another's win, has nothing more to say.
    if (index >= attempts_.size() || !attempts_[index].socket.isOpen())
        return;
    Attempt& attempt = attempts_[index];
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(attempt.socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0)
        return win(std::move(attempt.socket));
    error_ = error;
    // The notifier goes before the descriptor it watches is closed.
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
    socket_ = std::move(socket);
    emit connected();
}

bool TcpConnector::attemptsPending() const
{
    for (const Attempt& attempt : attempts_)
        if (attempt.socket.isOpen())
            return true;
    return false;
}

} // namespace quelmor
