// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/PlainSocket.h"

#include <QSocketNotifier>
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

PlainSocket::PlainSocket(FileDescriptor socket, QObject* parent)
    : QObject(parent), socket_(std::move(socket)),
      readNotifier_(
          std::make_unique<QSocketNotifier>(qintptr(socket_.get()), QSocketNotifier::Read))
{
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &PlainSocket::receive);
}

PlainSocket::~PlainSocket() = default;

bool PlainSocket::hasUnreadBytes() const
{
    char byte;
    return !received_.empty() ||
           (!closed_ && ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0);
}

void PlainSocket::write(std::string_view bytes)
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
            if (!writeNotifier_) {
                writeNotifier_ = std::make_unique<QSocketNotifier>(qintptr(socket_.get()),
                                                                   QSocketNotifier::Write);
                connect(writeNotifier_.get(), &QSocketNotifier::activated, this,
                        &PlainSocket::sendPending);
            }
            writeNotifier_->setEnabled(true);
            return;
        } else {
            // The server went away: reading finds the end.
            unsent_.clear();
        }
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(false);
}

bool PlainSocket::readInto(std::string& bytes)
{
    if (received_.empty())
        return false;
    bytes.append(received_);
    received_.clear();
    if (!closed_)
        readNotifier_->setEnabled(true);
    return true;
}

void PlainSocket::receive()
{
    bool arrived = false;
    while (received_.size() < kHeldLimit) {
        const std::size_t size = received_.size();
        received_.resize(size + kReceiveSize);
        const auto n = ::recv(socket_.get(), received_.data() + size, kReceiveSize, MSG_DONTWAIT);
        received_.resize(size + std::size_t(std::max<ssize_t>(n, 0)));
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
    if (closed_ || received_.size() >= kHeldLimit)
        readNotifier_->setEnabled(false);
    if (arrived)
        emit readable();
    if (closed_)
        emit closed();
}

} // namespace quelmor
