// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from outside cut to what a window lays out.
#include "core/ShownText.h"

#include "core/TerminalText.h"
#include "core/Utf8.h"

#include <gtest/gtest.h>
#include <string>

using namespace quelmor;

namespace {

const std::string kEllipsis = "\u2026";

struct Cut
{
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string shown;
};

} // namespace

TEST(ShownTextTest, ALongTextKeepsItsStartAndEndsInAnEllipsis)
{
    const Cut cases[] = {
        {"shorter than the limit", "Aurora FM", 10, "Aurora FM"},
        {"exactly at the limit", "0123456789", 10, "0123456789"},
        {"one byte past the limit", "0123456789A", 10, "0123456789" + kEllipsis},
        {"empty", "", 10, ""},
        // "é" is two bytes: the limit falls between them.
        {"a two-byte character across the cut", "Caf\u00e9s", 4, "Caf" + kEllipsis},
        {"a four-byte character across the cut", "ab\U0001d11ecd", 4, "ab" + kEllipsis},
        {"a three-byte character ending at the cut", "a\u2603bc", 4, "a\u2603" + kEllipsis},
        // Windows-1252 bytes, no UTF-8: its own ellipsis, so the text is still
        // read as Windows-1252.
        {"a text that is no UTF-8", "caf\xe9 cr\xe8me", 6, "caf\xe9 c\x85"},
    };
    for (const Cut& c : cases)
        EXPECT_EQ(shownText(c.text, c.maxBytes), c.shown) << c.name;
}

TEST(ShownTextTest, ALongPathOrAddressKeepsBothEndsAndLosesItsMiddle)
{
    const Cut cases[] = {
        {"exactly at the limit", "/home/u/a.jpg", 13, "/home/u/a.jpg"},
        {"a path", "/home/user/.cache/quelmor/images/0123456789abcdef.jpg", 20,
         "/home/user" + kEllipsis + "abcdef.jpg"},
        {"an address", "http://radio.example.org/streams/aurora.mp3", 16,
         "http://r" + kEllipsis + "rora.mp3"},
        // "é" is two bytes: the first cut falls between them.
        {"a character across the cut", "abc\u00e9\u00e9\u00e9\u00e9xyz", 11,
         "abc\u00e9" + kEllipsis + "\u00e9xyz"},
        {"a text that is no UTF-8", "C:\\\xe9t\xe9\\long\\name\\here.jpg", 12,
         "C:\\\xe9t\xe9\x85re.jpg"},
    };
    for (const Cut& c : cases)
        EXPECT_EQ(shownMiddle(c.text, c.maxBytes), c.shown) << c.name;
}

// Whatever the bytes, the cut is bounded and splits no well-formed character.
TEST(ShownTextTest, CutsOfUtf8TextStayUtf8AndWithinTheLimit)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "a\u00e9\u2603\U0001d11e";
    for (std::size_t limit = 0; limit < 40; ++limit) {
        const std::string head = shownText(text, limit);
        const std::string middle = shownMiddle(text, limit);
        EXPECT_TRUE(isValidUtf8(head)) << limit;
        EXPECT_TRUE(isValidUtf8(middle)) << limit;
        EXPECT_LE(head.size(), limit + kEllipsis.size()) << limit;
        EXPECT_LE(middle.size(), limit + kEllipsis.size()) << limit;
    }
}

TEST(ShownTextTest, EachLineOfABoxIsCutOnItsOwn)
{
    EXPECT_EQ(shownLines("four\n0123456789\n\nlast", 4), "four\n01" + kEllipsis + "89\n\nlast");
    EXPECT_EQ(shownLines("0123456789\n", 4), "01" + kEllipsis + "89\n");
}

// The log takes a name of megabytes as its start and end, not whole.
TEST(ShownTextTest, ALogLineIsBounded)
{
    const std::string name = "Radio " + std::string(4 * 1024 * 1024, 'n') + " End";
    testing::internal::CaptureStderr();
    logLine(name);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_LE(logged.size(), kMaxLoggedBytes + 64);
    EXPECT_TRUE(logged.starts_with("quelmor: Radio nnn")) << logged.substr(0, 40);
    EXPECT_TRUE(logged.ends_with("nnn End\n"));
}
