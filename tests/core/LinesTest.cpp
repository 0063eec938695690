// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Lines.h"

#include "core/Error.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

// Checks how splitLines cuts text at CR LF, LF or CR, and how lineAt answers an index beyond the
// last line. The tables compare whole lists, so extra or missing empty lines are noticed too.
struct LineCase
{
    std::string text;
    std::vector<std::string> lines;
};

} // namespace

TEST(Lines, SplitByTheLineRules)
{
    using namespace std::string_literals;
    // A line end closes a line and opens none, so "a\n" is one line. In "a\r\r\n" the first CR
    // ends "a" and the CR LF pair ends an empty line. The s suffix keeps the bytes after an
    // embedded NUL in the string.
    const std::vector<LineCase> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two line ends
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\n", {"a", ""}},
        {"a\r\r\n", {"a", ""}},
        {"  a  \n\tb", {"  a  ", "\tb"}},
        {"a\nb\0c\nd"s, {"a", "b"}}, // the text ends at the first NUL
        {"\0a"s, {}},
    };
    for (const auto& c : cases) {
        const auto lines = splitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines)
            << "text of " << c.text.size() << " bytes";
    }
}

TEST(Lines, AMissingLineRaisesWithItsIndex)
{
    const auto lines = splitLines("a\nb\nc\n");
    EXPECT_EQ(lineAt(lines, 2), "c");
    // With three lines, 3 is the first index out of range.
    for (std::size_t index : {3, 100}) {
        try {
            (void)lineAt(lines, index);
            FAIL() << "no error for " << index;
        } catch (const ListIndexError& e) {
            EXPECT_EQ(e.message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}
