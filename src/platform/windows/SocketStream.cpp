// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/SocketStream.h"

#include <algorithm>
#include <climits>

namespace quelmor::windows {
namespace {

// What one receive takes at most: a logo or two, or a good part of a control
// file.
constexpr std::size_t kReceiveSize = 64 * 1024;

} // namespace

void SocketStream::send(std::string_view bytes)
{
    unsent_.append(bytes);
    sendMore();
}

void SocketStream::sendMore()
{
    while (!unsent_.empty()) {
        const int size = int(std::min<std::size_t>(unsent_.size(), INT_MAX));
        const int n = ::send(socket_.get(), unsent_.data(), size, 0);
        if (n > 0) {
            unsent_.erase(0, std::size_t(n));
            continue;
        }
        // The system's buffer is full: FD_WRITE comes when it has room.
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return;
        unsent_.clear();
    }
}

SocketStream::Received SocketStream::receive(std::string& bytes, std::size_t most)
{
    Received received;
    while (received.count < most) {
        const std::size_t size = bytes.size();
        const std::size_t wanted = std::min(kReceiveSize, most - received.count);
        bytes.resize(size + wanted);
        const int n = ::recv(socket_.get(), bytes.data() + size, int(wanted), 0);
        bytes.resize(size + std::size_t(std::max(n, 0)));
        if (n > 0) {
            received.count += std::size_t(n);
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            break;
        // 0 is the server's end; any other error ends the connection too.
        received.ended = true;
        break;
    }
    return received;
}

bool SocketStream::hasBytesInSystem() const
{
    u_long available = 0;
    return ioctlsocket(socket_.get(), FIONREAD, &available) == 0 && available > 0;
}

} // namespace quelmor::windows
