// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor {

// Text from outside (a station name, a server's reason, a file name) as a
// terminal may show it: a control character in it could otherwise move the
// cursor, clear the screen or retitle the window. LF, CR and tab become "\n",
// "\r" and "\t", every other C0 control, DEL, each byte of a C1 control
// (U+0080 to U+009F) and each byte that is no part of well-formed UTF-8
// becomes "\xNN", and a backslash "\\", so that no shown text can pass for
// another. Everything else, valid UTF-8 included, is kept as it is.
std::string terminalText(std::string_view text);

// Writes "quelmor: " and the line, as terminalText() shows it, to the
// standard error.
void logLine(std::string_view line);
// Each line of a text of several, as logLine() writes one.
void logLines(std::string_view text);

} // namespace quelmor
