// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/Winsock.h"

#include <cstring>

namespace quelmor::windows {

// Starts Winsock once and turns address text or a system sockaddr into a SocketAddress that
// compares byte for byte. parseAddress starts Winsock first, strips brackets through bareHost and
// has socketAddress store the result.
bool startWinsock()
{
    // A failed start is kept too: later calls return false without another try.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

bool SocketAddress::operator==(const SocketAddress& other) const
{
    return length == other.length &&
           std::memcmp(&storage, &other.storage, std::size_t(length)) == 0;
}

SocketAddress socketAddress(const sockaddr* address, std::size_t length, std::uint16_t port)
{
    // Length stays 0 for another family or a sockaddr too short for its own.
    SocketAddress result;
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in in4{};
        std::memcpy(&in4, address, sizeof in4);
        in4.sin_port = htons(port);
        std::memcpy(&result.storage, &in4, sizeof in4);
        result.length = sizeof in4;
    } else if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, address, sizeof in6);
        in6.sin6_port = htons(port);
        std::memcpy(&result.storage, &in6, sizeof in6);
        result.length = sizeof in6;
    }
    return result;
}

std::string bareHost(const std::string& host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

bool parseAddress(const std::string& host, std::uint16_t port, SocketAddress& address)
{
    if (!startWinsock())
        return false;
    const std::string bare = bareHost(host);
    sockaddr_in in4{};
    in4.sin_family = AF_INET;
    if (bare.size() == host.size() && inet_pton(AF_INET, bare.c_str(), &in4.sin_addr) == 1) {
        address = socketAddress(reinterpret_cast<const sockaddr*>(&in4), sizeof in4, port);
        return true;
    }
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    if (bare.size() != host.size() && inet_pton(AF_INET6, bare.c_str(), &in6.sin6_addr) == 1) {
        address = socketAddress(reinterpret_cast<const sockaddr*>(&in6), sizeof in6, port);
        return true;
    }
    return false;
}

} // namespace quelmor::windows
