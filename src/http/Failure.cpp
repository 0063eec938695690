// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/Failure.h"

namespace quelmor {

// Prints a failure as the name of its kind followed by its text in quotes.
std::ostream& operator<<(std::ostream& out, const Failure& failure)
{
    // Indexed by the enumerator's value, so the names must keep the order of Failure::Kind.
    constexpr const char* kKinds[] = {
        "HostNotFound", "Refused", "ConnectTimeLimit",   "Tls",
        "Connect",      "Silence", "LowSpeed",           "Closed",
        "Malformed",    "Status",  "TooManyRelocations", "Unsupported"};
    return out << kKinds[static_cast<int>(failure.kind)] << " \"" << failure.text << '"';
}

} // namespace quelmor
