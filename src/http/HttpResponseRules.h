// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quelmor {

// Whether a response carries a body: it does unless it declares a length of
// 0, or declares none and its status is below 200 or one that by custom comes
// without a page (204, 301, 302, 304, 401, 407).
bool responseHasBody(int status, std::optional<std::uint64_t> declaredLength);

// Statuses that fail a transfer once its body is delivered: 400 and above,
// except the two that ask for credentials.
bool statusRaises(int status);

// The "connection" header's value that lets the next request use the same
// connection, compared without regard to case.
bool asksToKeepAlive(std::string_view connectionValue);

} // namespace quelmor
