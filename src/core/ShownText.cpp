// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ShownText.h"

#include "core/Utf8.h"

namespace quelmor {
namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// The end of the leading part of at most `maxBytes`, where no UTF-8
// character is split. A text that is no UTF-8 loses at most the three bytes
// a character's continuation may take.
std::size_t headEnd(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = maxBytes;
    for (int back = 0; back < 3 && end > 0 && isContinuation(text[end]); ++back)
        --end;
    return isContinuation(text[end]) ? maxBytes : end;
}

// The start of the trailing part of at most `maxBytes`, likewise.
std::size_t tailStart(std::string_view text, std::size_t maxBytes)
{
    std::size_t start = text.size() - maxBytes;
    for (int on = 0; on < 3 && start < text.size() && isContinuation(text[start]); ++on)
        ++start;
    return start < text.size() && isContinuation(text[start]) ? text.size() - maxBytes : start;
}

// The ellipsis in the text's own encoding: a window reads a text that is no
// UTF-8 as Windows-1252, whose ellipsis is the one byte 0x85.
std::string_view ellipsisFor(std::string_view head, std::string_view tail)
{
    return isValidUtf8(head) && isValidUtf8(tail) ? "\u2026" : "\x85";
}

} // namespace

std::string shownText(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    const std::string_view head = text.substr(0, headEnd(text, maxBytes));
    return std::string(head) + std::string(ellipsisFor(head, {}));
}

std::string shownMiddle(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    const std::size_t tailBytes = maxBytes / 2;
    const std::string_view head = text.substr(0, headEnd(text, maxBytes - tailBytes));
    const std::string_view tail = text.substr(tailStart(text, tailBytes));
    return std::string(head) + std::string(ellipsisFor(head, tail)) + std::string(tail);
}

std::string shownLines(std::string_view text, std::size_t maxLineBytes)
{
    std::string shown;
    for (;;) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        shown += shownMiddle(text.substr(0, end), maxLineBytes);
        if (end == text.size())
            return shown;
        shown += '\n';
        text.remove_prefix(end + 1);
    }
}

} // namespace quelmor
