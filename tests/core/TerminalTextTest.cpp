#include "core/TerminalText.h"

#include <gtest/gtest.h>
#include <string>

using namespace quelmor;

TEST(TerminalText, ControlCharactersAndBrokenBytesAreEscaped)
{
    struct Case
    {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"Radio One", "Radio One"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"\x1b[2J", "\\x1b[2J"},
        {"a\rb\nc\td", "a\\x0db\\x0ac\\x09d"},
        {"del\x7f", "del\\x7f"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"back\\slash", "back\\\\slash"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        // U+009B, the one-byte control sequence introducer, in UTF-8.
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},
        {"Caf\xe9", "Caf\\xe9"},
        {"\xc0\xaf", "\\xc0\\xaf"},          // an overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"cut \xe2\x82", "cut \\xe2\\x82"},  // a sequence cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.shown;
}
