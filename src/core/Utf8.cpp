// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Utf8.h"

namespace quelmor {

// Measures the one UTF-8 character at the front of a text; isValidUtf8() repeats that over a whole
// text. The lead byte fixes the length and the range of the second byte, while later bytes need
// only lie in 0x80 to 0xBF.
std::size_t utf8CharacterLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    // The first continuation byte carries the limits that rule out overlong
    // forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xbf;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // Checked before the loop so that text[k] stays in bounds. A text cut inside a character, such
    // as E2 82, gives 0.
    if (text.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xbf;
        if (byte < min || byte > max)
            return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = utf8CharacterLength(text);
        if (length == 0)
            return false;
        // The length is at least 1 and at most the text's size here, so the loop ends. An empty
        // text counts as valid.
        text.remove_prefix(length);
    }
    return true;
}

} // namespace quelmor
