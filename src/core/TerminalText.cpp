// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TerminalText.h"

#include "core/ShownText.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cstdio>

namespace quelmor {
namespace {

void appendHexEscape(std::string& shown, unsigned char byte)
{
    constexpr char kDigits[] = "0123456789abcdef";
    shown += "\\x";
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0xf];
}

// Whether a well-formed character is one a terminal acts on rather than shows.
bool isControl(std::string_view character)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1)
        return lead < 0x20 || lead == 0x7f || lead == '\\';
    // U+0080 to U+009F, written 0xc2 0x80 to 0xc2 0x9f.
    return lead == 0xc2 && static_cast<unsigned char>(character[1]) < 0xa0;
}

void appendEscaped(std::string& shown, std::string_view bytes)
{
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            shown += "\\\\";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\t':
            shown += "\\t";
            break;
        default:
            appendHexEscape(shown, static_cast<unsigned char>(c));
        }
    }
}

} // namespace

std::string terminalText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8CharacterLength(text);
        // A byte that starts no well-formed character is shown alone; the next
        // one may start one.
        const std::string_view character = text.substr(0, length == 0 ? 1 : length);
        if (length == 0 || isControl(character))
            appendEscaped(shown, character);
        else
            shown += character;
        text.remove_prefix(character.size());
    }
    return shown;
}

void logLine(std::string_view line)
{
    const std::string text = "quelmor: " + terminalText(shownMiddle(line, kMaxLoggedBytes)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void logLines(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        logLine(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

} // namespace quelmor
