// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventLoop.h"

#include <functional>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace quelmor {

// One address of a host, as the system's socket calls take it; its port is
// set by whoever connects to it.
struct SocketAddress
{
    sockaddr_storage storage{};
    socklen_t length = 0;

    int family() const { return storage.ss_family; }
    bool operator==(const SocketAddress& other) const;
};

// The addresses of a host. The system's resolver blocks, sometimes for half a
// minute, so it runs on a thread of its own that nothing ever waits for:
// destroying the lookup drops its answer, and a program that ends meanwhile
// ends at once. Addresses found are kept for a while, as the resolver's
// callers usually do, so a catalogue of many logos looks its host up once.
class HostLookup
{
public:
    // The host's addresses in the resolver's order; none when it has none.
    using Found = std::function<void(std::vector<SocketAddress> addresses)>;

    // A host as an address writes it: an IPv6 literal in brackets. `found`
    // follows, always from the event loop.
    HostLookup(const std::string& host, Found found);
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

private:
    void deliver(std::vector<SocketAddress> addresses);

    std::string host_;
    Found found_;
    Lifetime lifetime_;
};

} // namespace quelmor
