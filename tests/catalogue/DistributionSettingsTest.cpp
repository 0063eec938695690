// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/DistributionSettings.h"

#include "core/Error.h"
#include "support/HeldFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace quelmor;

namespace {

// Checks how six lines of text become settings: three texts, the columns and rows of a grid, and a
// caption. The fixture's read writes the given text to a file in its temporary folder and hands
// the path to readDistributionSettings. The tests then compare the returned fields or the error
// raised. A missing file gives defaults, while a file with too few lines or one held by another
// raises.
struct NumberCase
{
    std::string line;
    std::int32_t columns;
};

class DistributionSettingsTest : public ::testing::Test
{
protected:
    // Repeated calls within one test write the same file name again, so a loop can go through its
    // cases in one folder.
    DistributionSettings read(const std::string& text)
    {
        return readDistributionSettings(dir.write("distribute.url", text));
    }

    TempDir dir;
};

} // namespace

TEST_F(DistributionSettingsTest, NumbersFollowTheNumberRule)
{
    // Leading white space and one sign are taken, then digits up to the first other character:
    // "12abc" gives 12 and "0x10" stops at the x with 0. Without a digit there, as in "- 3", or
    // beyond 32 bits, the default 1 stands. The LL keeps the lowest value's literal in a 64-bit
    // type before it is negated.
    const std::vector<NumberCase> cases = {
        {"  4 columns", 4},
        {"x4", 1},
        {"", 1},
        {"-1", -1},
        {"+2", 2},
        {"0x10", 0},
        {"\t\v\f7", 7},
        {"99999999999", 1},
        {"-2147483648", -2147483648LL},
        {"2147483647", 2147483647},
        {"- 3", 1},
        {"12abc", 12},
    };
    for (const auto& c : cases) {
        const auto settings = read("c\nd\nl\n" + c.line + "\n5\ncap\n");
        EXPECT_EQ(settings.gridColumns, c.columns) << "line [" << c.line << "]";
        EXPECT_EQ(settings.gridRows, 5);
    }
    // The rows fall back to 3, not to the 1 of the columns.
    EXPECT_EQ(read("c\nd\nl\n\nx\ncap\n").gridRows, 3);
}

TEST_F(DistributionSettingsTest, LinesAreTakenWhole)
{
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        // Blanks around the texts must survive, and a seventh line is ignored.
        const auto settings = read(" http://c " + eol + "http://d" + eol + "http://l/" + eol + "2" +
                                   eol + "4" + eol + "  My caption " + eol + "seventh" + eol);
        EXPECT_EQ(settings.controlFileUrl, " http://c ");
        EXPECT_EQ(settings.digestUrl, "http://d");
        EXPECT_EQ(settings.logoBaseUrl, "http://l/");
        EXPECT_EQ(settings.gridColumns, 2);
        EXPECT_EQ(settings.gridRows, 4);
        EXPECT_EQ(settings.windowCaption, "  My caption ");
    }
    // The first text is cut at 255 bytes. The five further line ends supply the empty lines that
    // bring the count to six, so no index error comes first.
    EXPECT_EQ(read(std::string(300, 'x') + "\n\n\n\n\n\n").controlFileUrl, std::string(255, 'x'));
}

TEST_F(DistributionSettingsTest, NoFileGivesTheDefaults)
{
    const auto settings = readDistributionSettings(dir.path("distribute.url"));
    EXPECT_EQ(settings.controlFileUrl, "");
    EXPECT_EQ(settings.digestUrl, "");
    EXPECT_EQ(settings.logoBaseUrl, "");
    EXPECT_EQ(settings.gridColumns, 1);
    EXPECT_EQ(settings.gridRows, 3);
    EXPECT_EQ(settings.windowCaption, "");
}

TEST_F(DistributionSettingsTest, FewerThanSixLinesRaiseWithTheIndexOfTheFirstMissing)
{
    // The index counts from zero, so it equals the number of lines present: five lines miss index
    // 5. An empty file raises with 0, unlike a missing one.
    for (const auto& [text, missing] :
         {std::pair<std::string, int>{"a\nb\nc\n7\n8\n", 5}, {"a\nb\nc\n", 3}, {"", 0}}) {
        try {
            read(text);
            FAIL() << "no error for [" << text << "]";
        } catch (const ListIndexError& e) {
            EXPECT_EQ(e.message(), "List index out of bounds (" + std::to_string(missing) + ")");
            // The details name the file, count its lines and say what the six are for.
            const std::string count = std::to_string(missing) + (missing == 1 ? " line" : " lines");
            EXPECT_NE(e.details().find(dir.path("distribute.url") + "; it has " + count),
                      std::string::npos)
                << e.details();
            EXPECT_NE(e.details().find("6. the window's caption"), std::string::npos)
                << e.details();
        }
    }
}

TEST_F(DistributionSettingsTest, AFileThatCannotBeOpenedRaisesTheOpenError)
{
    const auto path = dir.write("distribute.url", "a\nb\nc\n1\n1\nd\n");
    // The hold must last until the read below, and the assertion stops the test if it was not
    // obtained, since the read would then succeed.
    const HeldFile writer(path, ShareMode::Exclusive);
    ASSERT_TRUE(writer.isHeld());
    try {
        readDistributionSettings(path);
        FAIL() << "no error";
    } catch (const OpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file " + path);
        EXPECT_EQ(e.details(), path + ": another program is using it");
    }
}
