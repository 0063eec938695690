// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace quelmor::windows {

// Starts Winsock 2 for the program, the first time only; false when it
// cannot be had. It is never stopped: a program that ends needs it no more.
bool startWinsock();

// A socket, closed when it goes.
class Socket
{
public:
    Socket() = default;
    explicit Socket(SOCKET socket) : socket_(socket) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
    Socket& operator=(Socket&& other) noexcept
    {
        if (this != &other) {
            close();
            socket_ = std::exchange(other.socket_, INVALID_SOCKET);
        }
        return *this;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    SOCKET get() const { return socket_; }
    bool isOpen() const { return socket_ != INVALID_SOCKET; }
    void close()
    {
        if (isOpen())
            closesocket(std::exchange(socket_, INVALID_SOCKET));
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
};

// An IPv4 or IPv6 address with its port.
struct SocketAddress
{
    sockaddr_storage storage{};
    int length = 0;

    int family() const { return storage.ss_family; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    bool operator==(const SocketAddress& other) const;
};

// The address of a sockaddr the system gave, with the port set.
SocketAddress socketAddress(const sockaddr* address, std::size_t length, std::uint16_t port);

// A host as an address writes it, when it is an IPv4 or IPv6 address (the
// latter in brackets) rather than a name.
bool parseAddress(const std::string& host, std::uint16_t port, SocketAddress& address);

// A host without the brackets an IPv6 address stands in within a URL.
std::string bareHost(const std::string& host);

} // namespace quelmor::windows
