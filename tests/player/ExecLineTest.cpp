// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ExecLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

const std::string kUrl = "http://radio.example/a b?x=1&y=\"2\"";

struct Case
{
    const char* line;
    std::vector<std::string> words; // empty: refused
};

std::vector<std::string> wordsOf(const QStringList& list)
{
    std::vector<std::string> words;
    for (const QString& word : list)
        words.push_back(word.toStdString());
    return words;
}

TEST(ExecLine, SplitsAsADesktopEntrysExecKeyAndFillsInTheUrl)
{
    const Case cases[] = {
        {"mpv %u", {"mpv", kUrl}},
        {"mpv --fs %U", {"mpv", "--fs", kUrl}},
        {"player --url=%f --x", {"player", "--url=" + kUrl, "--x"}},
        {"player %F", {"player", kUrl}},
        // No field code: the URL comes last.
        {"mpv --no-video", {"mpv", "--no-video", kUrl}},
        {"  spaced   out  ", {"spaced", "out", kUrl}},
        // Quotes keep spaces together; a backslash keeps ", `, $ and \ in them.
        {"\"/opt/My Player/play\" --title \"A \\\"b\\\" \\$c \\\\d\" %u",
         {"/opt/My Player/play", "--title", "A \"b\" $c \\d", kUrl}},
        {"play \"\" %u", {"play", "", kUrl}},
        // Field codes stand for nothing inside quotes.
        {"play \"%u\"", {"play", "%u", kUrl}},
        {"play 100%% %u", {"play", "100%", kUrl}},
        // Codes a launcher has no value for leave nothing behind.
        {"play %i %c %k %u", {"play", kUrl}},
        // No shell: its characters are the program's.
        {"play ; rm -rf / %u", {"play", ";", "rm", "-rf", "/", kUrl}},
        {"play \"open", {}},
        {"play %x", {}},
        {"", {}},
        {"   ", {}},
        {"\"\" %u", {}},
        // The address never names the program.
        {"%u", {}},
        {"/opt/%u --x", {}},
        {"%i%f", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QString why;
        const auto command =
            execCommand(QString::fromUtf8(c.line), QString::fromStdString(kUrl), why);
        if (c.words.empty()) {
            EXPECT_FALSE(command.has_value());
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        ASSERT_TRUE(command.has_value()) << why.toStdString();
        EXPECT_EQ(wordsOf(command->words), c.words);
    }
}

// The arguments a program could read as an option when the URL begins with
// "-": those that begin with it, and no others.
TEST(ExecLine, TellsWhichArgumentsBeginWithTheUrl)
{
    const struct
    {
        const char* line;
        std::vector<qsizetype> starting;
    } cases[] = {
        {"mpv %u", {1}}, {"mpv --fs %U --x", {2}}, {"mpv %u.m3u %f", {1, 2}}, {"mpv %i%u", {1}},
        {"mpv", {1}},    {"mpv --x", {2}},         {"mpv \"%u\"", {2}},       {"mpv --url=%u", {}},
        {"mpv x%F", {}}, {"mpv %% %u", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QString why;
        const auto command =
            execCommand(QString::fromUtf8(c.line), QStringLiteral("http://radio.example/"), why);
        ASSERT_TRUE(command.has_value()) << why.toStdString();
        EXPECT_EQ(std::vector<qsizetype>(command->startingWithUrl.begin(),
                                         command->startingWithUrl.end()),
                  c.starting);
    }
}

TEST(ExecLine, AnEmptyUrlLeavesNoArgument)
{
    QString why;
    EXPECT_EQ(wordsOf(execCommand(QStringLiteral("mpv %u --x"), QString(), why)->words),
              (std::vector<std::string>{"mpv", "--x"}));
    EXPECT_EQ(wordsOf(execCommand(QStringLiteral("mpv"), QString(), why)->words),
              std::vector<std::string>{"mpv"});
    EXPECT_TRUE(execCommand(QStringLiteral("mpv %u"), QString(), why)->startingWithUrl.isEmpty());
}

} // namespace
