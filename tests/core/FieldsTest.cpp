// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Fields.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quelmor::splitFields;

namespace {

// Runs splitFields over a table of lines and compares the fields in order, covering separators,
// quoting and doubled quotes.
struct FieldCase
{
    std::string line;
    std::vector<std::string> fields;
};

} // namespace

TEST(SplitFields, FollowsTheFieldRules)
{
    // In "a"""b the doubled quote yields one quote character, the next quote closes the field, and
    // b starts a new one without a separator. The literal with \x01 is split because a hex escape
    // would swallow the following b.
    const std::vector<FieldCase> cases = {
        {"D U", {"D", "U"}},
        {"  D\t\tU X ", {"D", "U", "X"}},
        {"D \"U V\"", {"D", "U V"}},
        {"D \"U\"\"V\"", {"D", "U\"V"}},
        {"D \"\"", {"D", ""}},
        {"\"D\"U", {"D", "U"}},
        {"D U\"V", {"D", "U\"V"}},
        {"D \"U V", {"D", "U V"}}, // no closing quote: to the end of the line
        {"D", {"D"}},
        {"", {}},
        {" \t\x01\x1f ", {}},
        {"\"\"\"\"", {"\""}},
        {"\"a\"\"\"b", {"a\"", "b"}},
        {"\"\"\"\"\"\"", {"\"\""}},
        {"a\x01"
         "b\x1f"
         "c",
         {"a", "b", "c"}},
        {"\xe4\xf6 \x7f", {"\xe4\xf6", "\x7f"}}, // bytes above 127 are no separators
        {"\"a b\" \"\" \"c\"", {"a b", "", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitFields(c.line), c.fields) << "line [" << c.line << "]";
}
