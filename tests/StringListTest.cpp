/*
 * Checks how a text is split into lines, with CR LF, LF and CR each ending one, and which error an
 * index outside the list raises.
 */
#include "StringList.h"

#include "Exceptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quelmor::EStringListError;
using quelmor::StringList;

namespace {

struct LineCase
{
    std::string text;
    std::vector<std::string> lines;
};

} // namespace

TEST(StringList, SplitsTextByTheLineRules)
{
    using namespace std::string_literals;
    // A line end closes a line and does not open another, so "a\n" is one line. In "a\r\r\n" the
    // first CR ends "a" and the CR LF pair ends an empty line.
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
        StringList list;
        // This line must be gone afterwards: setText replaces the content, even when the new text
        // is empty.
        list.add("left over");
        list.setText(c.text);
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), c.lines)
            << "text of " << c.text.size() << " bytes";
    }
}

TEST(StringList, IndexOutsideTheListRaisesWithTheIndex)
{
    StringList list;
    list.setText("a\nb\nc\n");
    EXPECT_EQ(list.at(2), "c");
    // One past the last line, below zero and far beyond; the message must carry the index as it
    // was asked for.
    for (int index : {3, -1, 100}) {
        try {
            (void)list.at(index);
            FAIL() << "no error for " << index;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.message(), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}
