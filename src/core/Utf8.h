// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace quelmor {

// The length of the well-formed UTF-8 character the text starts with: 1 for
// an ASCII byte, 2 to 4 for the others; 0 when the text is empty or starts
// with no such character (a stray or missing continuation byte, an overlong
// form, a surrogate, a code point above U+10FFFF).
std::size_t utf8CharacterLength(std::string_view text);

// Whether the bytes are well-formed UTF-8. The launcher shows only such text
// as the characters it stands for.
bool isValidUtf8(std::string_view text);

} // namespace quelmor
