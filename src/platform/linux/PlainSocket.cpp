// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/PlainSocket.h"

#include <cerrno>
#include <sys/socket.h>

namespace quelmor {
namespace {

// What one receive takes at most: a logo or two, or a good part of a control
// file.
constexpr std::size_t kReceiveSize = 64 * 1024;

// What is kept for a reader that does not come: a server that sends without
// end to a connection kept for a later transfer is not read further.
constexpr std::size_t kHeldLimit = 4 * kReceiveSize;

} // namespace

PlainSocket::PlainSocket(FileDescriptor socket, std::function<void()> received,
                         std::function<void()> closed)
    : socket_(std::move(socket)), received_(std::move(received)), closedEvent_(std::move(closed)),
      readable_(std::make_unique<SocketWatch>(socket_.get(), SocketWatch::For::Reading,
                                              [this] { receive(); }))
{}

bool PlainSocket::hasUnaskedBytes() const
{
    char byte;
    return !arrived_.empty() ||
           (!closed_ && ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0);
}

void PlainSocket::send(std::string_view bytes)
{
    if (closed_)
        return;
    unsent_.append(bytes);
    sendPending();
}

void PlainSocket::sendPending()
{
    while (!unsent_.empty()) {
        const auto n = ::send(socket_.get(), unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            unsent_.erase(0, std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!writable_)
                writable_ = std::make_unique<SocketWatch>(socket_.get(), SocketWatch::For::Writing,
                                                          [this] { sendPending(); });
            writable_->setEnabled(true);
            return;
        } else {
            // The server went away: reading finds the end.
            unsent_.clear();
        }
    }
    if (writable_)
        writable_->setEnabled(false);
}

bool PlainSocket::takeInto(std::string& bytes)
{
    if (arrived_.empty())
        return false;
    bytes.append(arrived_);
    arrived_.clear();
    if (!closed_)
        readable_->setEnabled(true);
    return true;
}

void PlainSocket::receive()
{
    bool arrived = false;
    while (arrived_.size() < kHeldLimit) {
        const std::size_t size = arrived_.size();
        arrived_.resize(size + kReceiveSize);
        const auto n = ::recv(socket_.get(), arrived_.data() + size, kReceiveSize, MSG_DONTWAIT);
        arrived_.resize(size + std::size_t(std::max<ssize_t>(n, 0)));
        if (n > 0) {
            arrived = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The end of the connection, or an error that ends it.
        closed_ = true;
        break;
    }
    // Nobody took what was held: nothing more is read until someone does.
    if (closed_ || arrived_.size() >= kHeldLimit)
        readable_->setEnabled(false);
    const auto alive = lifetime_.token();
    if (arrived)
        received_();
    if (!alive.expired() && closed_)
        closedEvent_();
}

} // namespace quelmor
