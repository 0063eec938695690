// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/UnansweredAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Enough for the backlog of 0, which Linux lets hold one connection, and more.
constexpr int kMostFillers = 8;
// A connect over loopback that has not completed by then never will.
constexpr int kConnectWaitMs = 200;

} // namespace

// Listens without ever accepting and fills the queue with connections of its own, until one more
// connect gets no answer. An early return leaves `unanswered_` as it was.
UnansweredAddress::UnansweredAddress(const std::string& address, std::uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return;
    auto* const targetAddress = reinterpret_cast<sockaddr*>(&target);
    listener_ = quelmor::FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = sizeof target;
    if (!listener_.isOpen() || ::bind(listener_.get(), targetAddress, length) != 0 ||
        ::listen(listener_.get(), 0) != 0 ||
        ::getsockname(listener_.get(), targetAddress, &length) != 0)
        return;
    // For port 0 the system chose the port; getsockname() wrote it into `target`, which the
    // connects below use too.
    port_ = ntohs(target.sin_port);

    while (!unanswered_ && fillers_.size() < kMostFillers) {
        quelmor::FileDescriptor filler(
            ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!filler.isOpen())
            return;
        if (::connect(filler.get(), targetAddress, sizeof target) != 0) {
            // A non-blocking connect normally reports that it is still in progress. poll() gives 0
            // when the wait runs out, which means the queue is full.
            pollfd wait{filler.get(), POLLOUT, 0};
            unanswered_ = ::poll(&wait, 1, kConnectWaitMs) == 0;
        }
        // Kept open, as closing a filler could free its place in the queue.
        fillers_.push_back(std::move(filler));
    }
}
