// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/HostLookup.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace quelmor::windows {
namespace {

// As long as Qt's host lookup keeps what it found on Linux.
constexpr std::chrono::seconds kKeepFound{60};

struct Found
{
    std::vector<SocketAddress> addresses; // port 0
    std::chrono::steady_clock::time_point expiry;
};

// Only ever touched on the loop's thread. Never destroyed, so a lookup that
// ends while the program ends finds it.
std::map<std::string, Found>& foundHosts()
{
    static auto* const hosts = new std::map<std::string, Found>;
    return *hosts;
}

std::vector<SocketAddress> resolve(const std::string& name)
{
    std::vector<SocketAddress> addresses;
    if (!startWinsock())
        return addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0)
        return addresses;
    for (const addrinfo* entry = result; entry; entry = entry->ai_next) {
        const SocketAddress address = socketAddress(entry->ai_addr, entry->ai_addrlen, 0);
        if (address.length > 0 && std::ranges::find(addresses, address) == addresses.end())
            addresses.push_back(address);
    }
    freeaddrinfo(result);
    return addresses;
}

std::vector<SocketAddress> withPort(const std::vector<SocketAddress>& addresses, std::uint16_t port)
{
    std::vector<SocketAddress> ported;
    for (const SocketAddress& address : addresses)
        ported.push_back(socketAddress(address.get(), std::size_t(address.length), port));
    return ported;
}

} // namespace

HostLookup::HostLookup(const std::string& host, std::uint16_t port, Found found)
{
    // An address needs no lookup.
    if (SocketAddress address; parseAddress(host, port, address)) {
        postLater(lifetime_, [found = std::move(found), address] { found({address}); });
        return;
    }
    auto& hosts = foundHosts();
    if (const auto known = hosts.find(host); known != hosts.end()) {
        if (std::chrono::steady_clock::now() < known->second.expiry) {
            postLater(lifetime_,
                      [found = std::move(found),
                       addresses = withPort(known->second.addresses, port)] { found(addresses); });
            return;
        }
        hosts.erase(known);
    }

    auto deliver = [found = std::move(found), host,
                    port](const std::vector<SocketAddress>& addresses) {
        if (!addresses.empty())
            foundHosts()[host] = {addresses, std::chrono::steady_clock::now() + kKeepFound};
        found(withPort(addresses, port));
    };
    const bool started = startThread([token = lifetime_.token(), name = bareHost(host), deliver] {
        postLater(token, [deliver, addresses = resolve(name)] { deliver(addresses); });
    });
    // No thread to be had: the lookup fails as if the host had none.
    if (!started)
        postLater(lifetime_, [deliver] { deliver({}); });
}

} // namespace quelmor::windows
