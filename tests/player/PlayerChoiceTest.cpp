// SPDX-License-Identifier: GPL-3.0-or-later
// Where a player's command line puts the stream address: never where the
// program could read it as an option. The addresses here begin with "-" on
// purpose; the session plays none such, and this holds without it.
#include "player/PlayerChoice.h"

#include "support/TempDir.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

const std::string kWeb = "http://radio.example/live";
const std::string kOption = "--log-file=/tmp/overwritten";

struct Case
{
    const char* name;
    std::string chosen;     // QUELMOR_PLAYER
    std::string configured; // quelmor.conf's player
    std::string url;
    // The arguments after the program; empty with `refused`.
    std::vector<std::string> arguments;
    bool refused = false;
};

std::vector<std::string> wordsOf(const QStringList& list)
{
    std::vector<std::string> words;
    for (const QString& word : list)
        words.push_back(word.toStdString());
    return words;
}

TEST(PlayerChoice, TheAddressIsNeverWhereAProgramReadsOptions)
{
    const std::string mpvOwn[] = {"--player-operation-mode=pseudo-gui",
                                  "--input-ipc-server=/run/q/mpv.sock", "--terminal=yes",
                                  "--msg-level=all=warn", "--ytdl=no"};
    const auto mpvWith = [&](const std::string& url) {
        std::vector<std::string> arguments(std::begin(mpvOwn), std::end(mpvOwn));
        arguments.insert(arguments.end(), {"--", url});
        return arguments;
    };
    const Case cases[] = {
        // A known player, by its file name: the address behind "--", and the
        // options written after %u before it.
        {"mpv, %u alone",
         "",
         "mpv --fs %u --volume=50",
         kOption,
         {"--fs", "--volume=50", "--", kOption}},
        {"mpv, web address", "", "mpv %u --fs", kWeb, {"--fs", "--", kWeb}},
        {"mpv, address appended", "", "mpv --fs", kOption, {"--fs", "--", kOption}},
        {"mpv, the line's own marker", "", "mpv --fs -- %u", kOption, {"--fs", "--", kOption}},
        {"mpv, %u before the line's marker",
         "",
         "mpv %u -- b.mp3",
         kOption,
         {"--", "b.mp3", kOption}},
        {"mpv, %u twice", "", "mpv %u --fs %U", kWeb, {"--fs", "--", kWeb, kWeb}},
        {"mpv, the address inside an option",
         "",
         "mpv --title=%u",
         kOption,
         {"--title=" + kOption}},
        {"vlc by its path", "", "/opt/vlc/bin/vlc %u --x", kOption, {"--x", "--", kOption}},
        {"mplayer", "", "mplayer %u", kOption, {"--", kOption}},
        // Celluloid reads its --mpv-... options past "--" too.
        {"celluloid, web address", "", "celluloid %u", kWeb, {"--", kWeb}},
        {"celluloid, %u alone", "", "celluloid %u", kOption, {}, true},
        // Another program: how it reads its arguments is unknown.
        {"another program, %u alone", "", "player --x %u", kOption, {}, true},
        {"another program, %u leads a word", "", "player %u.m3u", kOption, {}, true},
        {"another program, address appended", "", "player --x", kOption, {}, true},
        {"another program, the address inside an option",
         "",
         "player --url=%u",
         kOption,
         {"--url=" + kOption}},
        {"another program, web address", "", "player %u --x", kWeb, {kWeb, "--x"}},
        {"a program named like a known one", "", "mpv-wrapper %u", kOption, {}, true},
        // QUELMOR_PLAYER: the address as the one argument.
        {"chosen mpv", "mpv", "", kOption, {"--", kOption}},
        {"chosen program", "/opt/player", "", kWeb, {kWeb}},
        {"chosen program, option", "/opt/player", "", kOption, {}, true},
        // The known players on PATH.
        {"mpv on PATH", "", "", kOption, mpvWith(kOption)},
        {"mpv on PATH, web address", "", "", kWeb, mpvWith(kWeb)},
    };
    TempDir dir;
    const QString settings = QString::fromStdString(dir.path("quelmor.conf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settings);
        if (!c.configured.empty())
            QSettings(settings, QSettings::IniFormat)
                .setValue(QStringLiteral("player"), QString::fromStdString(c.configured));
        const PlayerSurroundings surroundings{
            QString::fromStdString(c.chosen), settings, QStringLiteral("/run/q/mpv.sock"),
            [](const QString& program) { return QStringLiteral("/usr/bin/") + program; }};
        bool listed = false;
        QString why;
        const auto command = choosePlayer(
            QString::fromStdString(c.url), surroundings,
            [&listed] {
                listed = true;
                return std::optional<QString>();
            },
            why);
        EXPECT_FALSE(listed);
        if (c.refused) {
            ASSERT_FALSE(command.has_value());
            EXPECT_TRUE(why.contains(QStringLiteral("could take for an option")))
                << why.toStdString();
            continue;
        }
        ASSERT_TRUE(command.has_value()) << why.toStdString();
        EXPECT_EQ(wordsOf(command->arguments), c.arguments);
    }
}

} // namespace
