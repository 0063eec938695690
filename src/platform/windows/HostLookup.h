// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventLoop.h"
#include "platform/windows/Winsock.h"

#include <functional>
#include <string>
#include <vector>

namespace quelmor::windows {

// The addresses of a host. The system's resolver blocks, sometimes for half a
// minute, so it runs on a thread of its own that nothing ever waits for:
// destroying the lookup drops its answer, and a program that ends meanwhile
// ends at once. Addresses found are kept for a while, as the resolver's
// callers usually do, so a catalogue of many logos looks its host up once.
class HostLookup
{
public:
    // The host's addresses with the port, in the resolver's order; none when
    // it has none.
    using Found = std::function<void(const std::vector<SocketAddress>& addresses)>;

    // Looks the host up (as an address writes it: IPv6 literals in brackets);
    // `found` follows from the event loop, never from inside this call.
    HostLookup(const std::string& host, std::uint16_t port, Found found);

private:
    Lifetime lifetime_;
};

} // namespace quelmor::windows
