// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor {

// A text from outside (a station name, a server's reason, an address) as it
// may reach a terminal: control characters, C0 and C1, and bytes that are no
// UTF-8 are written as \xNN, so that no catalogue can move the cursor, clear
// the screen or retitle the window. A backslash is doubled, so the escapes
// cannot be told from the text.
std::string terminalText(std::string_view text);

// Writes "quelmor: " and the line, escaped, to the standard error.
void logLine(std::string_view line);

} // namespace quelmor
