// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

namespace quelmor {

// Catalogue and settings texts are 8-bit bytes. For people (the screen, and the
// player that gets a stream URL as the characters it stands for), bytes that
// form valid UTF-8 are read as UTF-8, anything else as Windows-1252.
QString displayText(std::string_view bytes);

} // namespace quelmor
