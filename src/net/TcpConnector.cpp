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

} // namespace

TcpConnector::TcpConnector(QList<QHostAddress> addresses, std::uint16_t port, QObject* parent)
    : QObject(parent), addresses_(std::move(addresses)), port_(port), error_(EHOSTUNREACH)
{}

TcpConnector::~TcpConnector() = default;

void TcpConnector::start()
{
    tryNextAddress();
}

void TcpConnector::tryNextAddress()
{
    writable_.reset();
    while (next_ < addresses_.size()) {
        sockaddr_storage target;
        const socklen_t length = toSockaddr(addresses_[next_++], port_, target);
        socket_ = FileDescriptor(
            ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket_.isOpen()) {
            error_ = errno;
            continue;
        }
        if (::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&target), length) == 0) {
            emit connected();
            return;
        }
        error_ = errno;
        if (error_ == EINPROGRESS) {
            writable_ =
                std::make_unique<QSocketNotifier>(qintptr(socket_.get()), QSocketNotifier::Write);
            // The notifier is not destroyed while it signals: what follows
            // runs from the event loop.
            connect(writable_.get(), &QSocketNotifier::activated, this, [this] {
                writable_->setEnabled(false);
                QMetaObject::invokeMethod(this, &TcpConnector::connectEnded, Qt::QueuedConnection);
            });
            return;
        }
        socket_ = {};
    }
    emit failed(error_);
}

void TcpConnector::connectEnded()
{
    writable_->setEnabled(false);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        emit connected();
        return;
    }
    error_ = error;
    socket_ = {};
    // The notifier that signals is not destroyed under its own signal: the
    // next address is tried from the event loop.
    QMetaObject::invokeMethod(this, &TcpConnector::tryNextAddress, Qt::QueuedConnection);
}

} // namespace quelmor
