// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor {

// The address a relocation leads to: `location` resolved against `base`, the
// address that responded with it (RFC 3986 section 5.2). Works on the bytes as
// they are; nothing is decoded or re-encoded, so the new request line carries
// the server's bytes. A base without a scheme counts as an http address.
std::string resolveLocation(std::string_view base, std::string_view location);

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view path);

} // namespace quelmor
