// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windows/UnansweredAddress.h"

using quelmor::windows::Socket;

namespace {

// Enough for the backlog of 0, which lets one connection in, and more.
constexpr int kMostFillers = 8;
// A connect over loopback that has not completed by then never will.
constexpr long kConnectWaitMicroseconds = 200000;

} // namespace

UnansweredAddress::UnansweredAddress(const std::string& address, std::uint16_t port)
{
    if (!quelmor::windows::startWinsock())
        return;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return;
    auto* const targetAddress = reinterpret_cast<sockaddr*>(&target);
    listener_ = Socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    int length = sizeof target;
    if (!listener_.isOpen() || ::bind(listener_.get(), targetAddress, length) != 0 ||
        ::listen(listener_.get(), 0) != 0 ||
        ::getsockname(listener_.get(), targetAddress, &length) != 0)
        return;
    port_ = ntohs(target.sin_port);

    while (!unanswered_ && fillers_.size() < kMostFillers) {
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
            unanswered_ = ::select(0, nullptr, &writable, &failed, &wait) == 0;
        }
        fillers_.push_back(std::move(filler));
    }
}

std::uint16_t closedPort()
{
    quelmor::windows::startWinsock();
    const Socket probe(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // Closed again as it goes: the port was free and is free again.
    return ntohs(address.sin_port);
}
