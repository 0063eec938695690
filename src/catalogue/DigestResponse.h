// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quelmor {

// Launchers take the first 32 characters of the served digest file as the
// digest text of the current control file.
inline constexpr std::size_t kDigestTextLength = 32;

// Only those characters count, so a served digest file is read no further than
// this: room for the text, its line end and whatever a server adds, while a
// response without end cannot keep an update or a check waiting.
inline constexpr std::size_t kMaxDigestResponse = 4 * 1024;

} // namespace quelmor
