// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/HostLookup.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>

namespace quelmor {

namespace {

// As long as Qt's own host lookup keeps what it found.
constexpr std::chrono::seconds kKeepFound{60};

std::string lookupName(const std::string& host)
{
    // An IPv6 literal stands in brackets in an address but not in a lookup.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

struct Found
{
    std::vector<SocketAddress> addresses;
    std::chrono::steady_clock::time_point expiry;
};

// Only ever touched on the thread that runs the event loop.
std::map<std::string, Found>& foundHosts()
{
    static std::map<std::string, Found> hosts;
    return hosts;
}

// The name as an address, when it is one; the resolver is not asked, as it
// may take its time over any name.
std::optional<SocketAddress> literalAddress(const std::string& name)
{
    SocketAddress address;
    sockaddr_in in4{};
    sockaddr_in6 in6{};
    if (::inet_pton(AF_INET, name.c_str(), &in4.sin_addr) == 1) {
        in4.sin_family = AF_INET;
        std::memcpy(&address.storage, &in4, sizeof in4);
        address.length = sizeof in4;
    } else if (::inet_pton(AF_INET6, name.c_str(), &in6.sin6_addr) == 1) {
        in6.sin6_family = AF_INET6;
        std::memcpy(&address.storage, &in6, sizeof in6);
        address.length = sizeof in6;
    } else {
        return std::nullopt;
    }
    return address;
}

// The system's resolver's answer, which may take half a minute.
std::vector<SocketAddress> resolve(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    std::vector<SocketAddress> addresses;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0)
        return addresses;
    for (const addrinfo* entry = result; entry; entry = entry->ai_next) {
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) ||
            entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        bool known = false;
        for (const SocketAddress& other : addresses)
            known = known || other == address;
        if (!known)
            addresses.push_back(address);
    }
    ::freeaddrinfo(result);
    return addresses;
}

} // namespace

bool SocketAddress::operator==(const SocketAddress& other) const
{
    return length == other.length && std::memcmp(&storage, &other.storage, length) == 0;
}

HostLookup::HostLookup(const std::string& host, Found found) : host_(host), found_(std::move(found))
{
    const std::string name = lookupName(host_);
    // An address needs no lookup.
    if (const auto address = literalAddress(name)) {
        postLater(lifetime_, [this, address = *address] { deliver({address}); });
        return;
    }
    auto& hosts = foundHosts();
    if (const auto known = hosts.find(host_); known != hosts.end()) {
        if (std::chrono::steady_clock::now() < known->second.expiry) {
            postLater(lifetime_, [this, addresses = known->second.addresses]() mutable {
                deliver(std::move(addresses));
            });
            return;
        }
        hosts.erase(known);
    }
    const bool started = startThread([token = lifetime_.token(), this, name] {
        auto addresses = resolve(name);
        // `this` is touched only from the loop, and only while it lives.
        postLater(token, [this, addresses = std::move(addresses)]() mutable {
            deliver(std::move(addresses));
        });
    });
    // No thread to be had: the lookup fails as if the host had none.
    if (!started)
        postLater(lifetime_, [this] { deliver({}); });
}

void HostLookup::deliver(std::vector<SocketAddress> addresses)
{
    if (!addresses.empty() && !literalAddress(lookupName(host_)))
        foundHosts()[host_] = {addresses, std::chrono::steady_clock::now() + kKeepFound};
    // Told once, and whoever hears it may destroy the lookup.
    const Found found = std::move(found_);
    found(std::move(addresses));
}

} // namespace quelmor
