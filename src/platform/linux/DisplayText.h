// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

namespace quelmor {

// Catalogue and settings texts are 8-bit bytes. For people (the screen, and the
// player that gets a stream URL as the characters it stands for), bytes that
// form valid UTF-8 are read as UTF-8, anything else as Windows-1252.
QString displayText(std::string_view bytes);

// The first bytes of a text, at most `maxBytes`, cut where no UTF-8 character
// is split: what a line on the screen can show of a text of any length.
std::string_view leadingPart(std::string_view text, std::size_t maxBytes);

} // namespace quelmor
