// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside as the programs show it on a terminal.
#include "core/TerminalText.h"

#include <gtest/gtest.h>
#include <string>

using namespace quelmor;

// Passes names from outside through terminalText and compares what would reach the terminal.
// Printable ASCII and well-formed UTF-8 stay as they are, while control characters, backslashes
// and bytes that form no valid character become visible escapes.
TEST(TerminalTextTest, ControlCharactersAndBrokenUtf8AreEscapedTheRestKept)
{
    using namespace std::string_literals;
    // Escapes are written byte by byte: U+009B is C2 9B in UTF-8 and shows as \xc2\x9b. After a
    // character cut short, reading resumes at the next good one, so E2 82 is escaped and the é
    // behind it is kept. The last row splits its literal because "\x9b2" would be read as one
    // longer hexadecimal escape.
    const struct
    {
        const char* name;
        // A std::string, so the row with the s suffix can hold a zero byte in its middle.
        std::string text;
        std::string shown;
    } cases[] = {
        {"printable ASCII", "Aurora FM #1 (128k)", "Aurora FM #1 (128k)"},
        {"valid UTF-8 of 2, 3 and 4 bytes", "Hélio Café ☕ 𝄞", "Hélio Café ☕ 𝄞"},
        {"no-break space, the first character past the C1 controls", "a\u00a0b", "a\u00a0b"},
        {"a sequence that retitles the window and clears the screen", "\x1b]0;owned\x07\x1b[2JEvil",
         "\\x1b]0;owned\\x07\\x1b[2JEvil"},
        {"line breaks and a tab within a name", "one\ntwo\rthree\tfour",
         "one\\ntwo\\rthree\\tfour"},
        {"NUL and the last C0 control", "a\0b\x1f"s, "a\\x00b\\x1f"},
        {"DEL", "rub\x7fout", "rub\\x7fout"},
        {"C1 controls in UTF-8: the first, CSI and the last", "\u0080|\u009b2J|\u009f",
         "\\xc2\\x80|\\xc2\\x9b2J|\\xc2\\x9f"},
        {"a backslash, doubled so no text passes for an escape", "C:\\x1b\\", "C:\\\\x1b\\\\"},
        {"a Latin-1 byte", "caf\xe9", "caf\\xe9"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a character cut short, then a valid one", "\xe2\x82é", "\\xe2\\x82é"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a bare C1 byte, not UTF-8",
         "\x9b"
         "2J",
         "\\x9b2J"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.name;
}
