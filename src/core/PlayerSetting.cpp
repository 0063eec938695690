// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PlayerSetting.h"

#include "core/Lines.h"

#include <cstdint>

namespace quelmor {
namespace {

constexpr std::string_view kSpace = " \t";
constexpr std::string_view kGeneralSection = "General";
constexpr std::string_view kPlayerKey = "player";
// \x takes up to four hexadecimal digits: one UTF-16 unit.
constexpr std::size_t kMaxEscapeDigits = 4;

// Text of nothing but spaces and tabs gives an empty view; without the early return, substr()
// would throw for a start of npos.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

// Three bytes are the longest form needed, as four hexadecimal digits give at most 0xFFFF. 0xE9
// takes the middle branch and becomes 0xC3 0xA9.
void appendUtf8(std::string& text, std::uint32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescapedValue(std::string_view raw, PlayerValue form)
{
    std::string value;
    // The value's length up to its last character that is not unquoted white
    // space: white space before an unquoted ";" goes, as around the value.
    std::size_t kept = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Moving kept here, even when the quote itself is dropped, saves white space before an
        // opening quote: a "b" gives a b.
        if (c == '"') {
            quoted = !quoted;
            if (form == PlayerValue::AsWritten)
                value += c;
            kept = value.size();
            continue;
        }
        if (c == ';' && !quoted)
            break;
        // A backslash that ends the value has nothing to escape and stays as a plain character.
        if (c != '\\' || i + 1 == raw.size() || form == PlayerValue::AsWritten) {
            value += c;
            if (quoted || kSpace.find(c) == std::string_view::npos)
                kept = value.size();
            continue;
        }
        // Taking the escaped character here keeps \" from toggling quoted and \; from ending the
        // value.
        switch (const char escaped = raw[++i]) {
        case 't':
            value += '\t';
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 'x': {
            std::uint32_t code = 0;
            std::size_t digits = 0;
            // Stops before the first character that is no digit, so \x41g gives 4 * 16 + 1 = 65,
            // "A", and the "g" is read next.
            while (digits < kMaxEscapeDigits && i + 1 < raw.size() && hexValue(raw[i + 1]) >= 0) {
                code = code * 16 + static_cast<std::uint32_t>(hexValue(raw[++i]));
                ++digits;
            }
            appendUtf8(value, code);
            break;
        }
        default:
            value += escaped;
            break;
        }
        // White space made by an escape counts as kept, so a closing \t survives the resize.
        kept = value.size();
    }
    // For "mpv  ; note" the loop stops at ";" with five characters in value but kept at 3, which
    // leaves "mpv".
    value.resize(kept);
    return value;
}

} // namespace

std::string playerSetting(std::string_view configText, PlayerValue form)
{
    std::string player;
    bool inGeneral = true;
    for (const std::string_view line : splitLines(configText)) {
        const std::string_view text = trimmed(line);
        if (text.starts_with('[')) {
            const auto end = text.find(']');
            // "[General]" has its "]" at 8, so seven characters are compared, case included. A
            // header without "]" counts as another section, and its lines are skipped.
            inGeneral = end != std::string_view::npos && text.substr(1, end - 1) == kGeneralSection;
            continue;
        }
        // Only the first "=" parts key from value, so later ones stay in the command line. A
        // commented-out ";player=x" has the key ";player" and doesn't match.
        const auto equals = text.find('=');
        if (!inGeneral || equals == std::string_view::npos ||
            trimmed(text.substr(0, equals)) != kPlayerKey)
            continue;
        // Assigning without leaving the loop lets a later line win, even one whose value is empty.
        player = unescapedValue(trimmed(text.substr(equals + 1)), form);
    }
    return player;
}

} // namespace quelmor
