// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/UnansweredAddress.h"

#include "platform/windows/Winsock.h"

#include <vector>

using quelmor::windows::Socket;

namespace {

// Enough for the backlog of 0, which lets one connection in, and more.
constexpr int kMostFillers = 8;
// A connect over loopback that has not completed by then never will.
constexpr long kConnectWaitMicroseconds = 200000;

} // namespace

// A listening socket with a backlog of 0, filled by connections it never
// accepts: the system then drops every further SYN.
struct UnansweredAddress::State
{
    Socket listener;
    // The connections that filled the backlog, and the first that hung.
    std::vector<Socket> fillers;
    std::uint16_t port = 0;
    bool unanswered = false;
};

UnansweredAddress::UnansweredAddress(const std::string& address, std::uint16_t port)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    if (!quelmor::windows::startWinsock())
        return;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return;
    auto* const targetAddress = reinterpret_cast<sockaddr*>(&target);
    s.listener = Socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    int length = sizeof target;
    if (!s.listener.isOpen() || ::bind(s.listener.get(), targetAddress, length) != 0 ||
        ::listen(s.listener.get(), 0) != 0 ||
        ::getsockname(s.listener.get(), targetAddress, &length) != 0)
        return;
    s.port = ntohs(target.sin_port);

    while (!s.unanswered && s.fillers.size() < kMostFillers) {
        Socket filler(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        u_long nonBlocking = 1;
        if (!filler.isOpen() || ioctlsocket(filler.get(), FIONBIO, &nonBlocking) != 0)
            return;
        if (::connect(filler.get(), targetAddress, sizeof target) != 0) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(filler.get(), &writable);
            FD_SET(filler.get(), &failed);
            timeval wait{0, kConnectWaitMicroseconds};
            s.unanswered = ::select(0, nullptr, &writable, &failed, &wait) == 0;
        }
        s.fillers.push_back(std::move(filler));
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
