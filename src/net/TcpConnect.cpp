/*
 * Tries the addresses strictly in turn, each with a fresh non-blocking socket, and returns the
 * first that connects. A connect still in progress is waited for through TransferWait before the
 * next address gets its chance. When none connects, the error of the last attempt goes into the
 * HttpError.
 */
#include "net/TcpConnect.h"

#include "core/FileDescriptor.h"
#include "net/HttpError.h"
#include "net/TransferWait.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace quelmor {

namespace {

socklen_t toSockaddr(const QHostAddress& address, std::uint16_t port, sockaddr_storage& out)
{
    // Zeroes the padding and the fields not set below.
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
    // toIPv4Address() gives a host-order number, hence htonl(); the IPv6 bytes above are already
    // in network order.
    in4.sin_addr.s_addr = htonl(address.toIPv4Address());
    std::memcpy(&out, &in4, sizeof in4);
    return sizeof in4;
}

// Waits until a connect in progress has ended; returns its error number, 0 on success.
int finishConnect(int fd, TransferWait& wait)
{
    // A socket turns writable when its connect fails as well as when it succeeds, so only SO_ERROR
    // tells which.
    wait.waitForDescriptor(fd, TransferWait::Ready::ToWrite);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    return error;
}

} // namespace

FileDescriptor connectTcp(const QList<QHostAddress>& addresses, std::uint16_t port,
                          TransferWait& wait)
{
    // Reported as it stands when the list is empty.
    int error = EHOSTUNREACH;
    for (const QHostAddress& address : addresses) {
        sockaddr_storage target;
        const socklen_t length = toSockaddr(address, port, target);
        FileDescriptor fd(
            ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (fd.get() < 0) {
            error = errno;
            continue;
        }
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&target), length) == 0)
            return fd;
        // Saved before another call can change errno. For two addresses, the first refused and the
        // second unreachable, the exception names the second's error.
        error = errno;
        if (error == EINPROGRESS)
            error = finishConnect(fd.get(), wait);
        if (error == 0)
            return fd;
    }
    throw HttpError("connect failed: error #" + std::to_string(error) + " (" +
                    std::strerror(error) + ")");
}

} // namespace quelmor
