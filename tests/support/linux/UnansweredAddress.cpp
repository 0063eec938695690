// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UnansweredAddress.h"

#include "platform/linux/FileDescriptor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

// Enough for the backlog of 0, which Linux lets hold one connection, and more.
constexpr int kMostFillers = 8;
// A connect over loopback that has not completed by then never will.
constexpr int kConnectWaitMs = 200;

} // namespace

// A listening socket with a backlog of 0, filled by connections it never
// accepts: Linux then drops every further SYN.
struct UnansweredAddress::State
{
    quelmor::FileDescriptor listener;
    // The connections that filled the backlog, and the first that hung.
    std::vector<quelmor::FileDescriptor> fillers;
    std::uint16_t port = 0;
    bool unanswered = false;
};

UnansweredAddress::UnansweredAddress(const std::string& address, std::uint16_t port)
    : state_(std::make_unique<State>())
{
    State& state = *state_;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return;
    auto* const targetAddress = reinterpret_cast<sockaddr*>(&target);
    state.listener = quelmor::FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = sizeof target;
    if (!state.listener.isOpen() || ::bind(state.listener.get(), targetAddress, length) != 0 ||
        ::listen(state.listener.get(), 0) != 0 ||
        ::getsockname(state.listener.get(), targetAddress, &length) != 0)
        return;
    state_->port = ntohs(target.sin_port);

    while (!state.unanswered && state.fillers.size() < kMostFillers) {
        quelmor::FileDescriptor filler(
            ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!filler.isOpen())
            return;
        if (::connect(filler.get(), targetAddress, sizeof target) != 0) {
            pollfd wait{filler.get(), POLLOUT, 0};
            state.unanswered = ::poll(&wait, 1, kConnectWaitMs) == 0;
        }
        state.fillers.push_back(std::move(filler));
    }
}

UnansweredAddress::~UnansweredAddress() = default;

std::uint16_t UnansweredAddress::port() const
{
    return state_->port;
}

bool UnansweredAddress::isUnanswered() const
{
    return state_->unanswered;
}
