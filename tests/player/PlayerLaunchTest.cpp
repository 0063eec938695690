/*
 * Checks which program launchPlayer starts for a URL and with which arguments, by pointing PATH
 * and QUELMOR_PLAYER at small shell scripts instead of real players. Each script appends its start
 * to one record file, which the fixture polls and parses back into Start values for comparison.
 * The record is never cleared within a test, so expected lists grow with each request and are
 * compared whole. The environment belongs to the whole process, so the fixture saves it before
 * changing it and puts it back afterwards.
 */
#include "player/PlayerLaunch.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

// One start of a stand-in program: its name and its arguments.
struct Start
{
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Start&) const = default;
};

// Brackets keep empty arguments and spaces visible in a failure message: mpv with "--" and "a b"
// prints as mpv ([--][a b]).
std::ostream& operator<<(std::ostream& out, const Start& start)
{
    out << start.program << " (";
    for (const auto& argument : start.arguments)
        out << '[' << argument << ']';
    return out << ')';
}

// A file that is not there reads as an empty string, so the record can be polled before the first
// script has written to it.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stand-in players are small shell scripts that append their name and their
// arguments, one per line, to a record; each start writes its lines at once.
class PlayerLaunchTest : public ::testing::Test
{
protected:
    // Whether the variable was set is kept apart from its value, because an empty value and an
    // unset variable must be restored differently.
    PlayerLaunchTest()
        : savedPath_(qgetenv("PATH")), savedPlayer_(qgetenv("QUELMOR_PLAYER")),
          hadPlayer_(qEnvironmentVariableIsSet("QUELMOR_PLAYER"))
    {
        qunsetenv("QUELMOR_PLAYER");
        // An empty folder as PATH keeps players installed on the machine from being found by a
        // test.
        usePath({});
    }
    ~PlayerLaunchTest() override
    {
        qputenv("PATH", savedPath_);
        if (hadPlayer_)
            qputenv("QUELMOR_PLAYER", savedPlayer_);
        else
            qunsetenv("QUELMOR_PLAYER");
    }

    // Makes PATH a fresh folder holding stand-ins of these names only.
    void usePath(const std::vector<std::string>& programs)
    {
        const std::string folder = "bin" + std::to_string(++folders_);
        QDir().mkpath(QString::fromStdString(dir_.path(folder)));
        for (const auto& name : programs)
            addProgram(folder + "/" + name, name);
        qputenv("PATH", QFile::encodeName(QString::fromStdString(dir_.path(folder))));
    }

    std::string addProgram(const std::string& file, const std::string& name)
    {
        // For mpv started with "--" and "u" the script writes the lines mpv, [--], [u] and <end>.
        // The brackets keep an empty argument from becoming a blank line, and an argument from
        // being taken for the end marker. Name and record path stand in single quotes in the
        // script, so neither may contain one.
        const std::string path =
            dir_.write(file, "#!/bin/sh\n"
                             "out='" +
                                 name +
                                 "'\n"
                                 "for a in \"$@\"; do out=\"$out\n[$a]\"; done\n"
                                 "printf '%s\\n<end>\\n' \"$out\" >> '" +
                                 record() + "'\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The program QUELMOR_PLAYER names: a stand-in outside PATH.
    void choosePlayer()
    {
        // The variable gets the full path, and the recorded name "chosen" differs from those on
        // PATH, so the record shows which way the player was found.
        qputenv("QUELMOR_PLAYER",
                QFile::encodeName(QString::fromStdString(addProgram("chosen-player", "chosen"))));
    }

    std::string record() const { return dir_.path("record.txt"); }

    // Waits (bounded) until the stand-ins have recorded this many starts.
    std::vector<Start> waitForStarts(std::size_t count) const
    {
        // Each poll reads the whole record again into this variable. The count is a minimum:
        // further starts already recorded are returned too, and make a comparison fail.
        std::vector<Start> starts;
        // On a timeout the starts recorded so far are returned, for the test to compare.
        [[maybe_unused]] const bool all =
            QTest::qWaitFor([&] { return (starts = recordedStarts()).size() >= count; }, 10000);
        return starts;
    }

    static bool open(const std::string& url) { return launchPlayer(url); }

private:
    // A start counts only once its <end> line is there, so one still being written is left out.
    std::vector<Start> recordedStarts() const
    {
        std::vector<Start> starts;
        std::istringstream lines(readFile(record()));
        Start start;
        bool named = false;
        for (std::string line; std::getline(lines, line);) {
            if (line == "<end>") {
                // Leaves an empty Start behind, so no argument carries over into the next one.
                starts.push_back(std::exchange(start, {}));
                named = false;
            } else if (!named) {
                start.program = line;
                named = true;
            } else {
                // Takes off the brackets: "[--]" has 4 characters, so 2 are kept from position 1,
                // and "[]" gives an empty argument.
                start.arguments.push_back(line.substr(1, line.size() - 2));
            }
        }
        return starts;
    }

    TempDir dir_;
    QByteArray savedPath_;
    QByteArray savedPlayer_;
    bool hadPlayer_;
    int folders_ = 0;
};

TEST_F(PlayerLaunchTest, TheChosenPlayerGetsTheUrlAsItsOnlyArgument)
{
    usePath({"mpv", "xdg-open"}); // QUELMOR_PLAYER comes first
    choosePlayer();
    // Spaces, quotes and $(x) must arrive as one unchanged argument, and an empty URL gives no
    // argument at all. The length 27 covers 22 characters, the zero byte and "tail"; without it
    // the string would be cut before launchPlayer saw it.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"http://radio.example/live?a=1&b=2", {"http://radio.example/live?a=1&b=2"}},
        {"http://radio.example/a b 'c' \"d\" $(x) ;y",
         {"http://radio.example/a b 'c' \"d\" $(x) ;y"}},
        {"", {}},
        // Not UTF-8: the catalogue's code page, Windows-1252, handed on as UTF-8.
        {"http://radio.example/caf\xE9", {"http://radio.example/caf\xC3\xA9"}},
        // The URL ends at its first zero byte, as on a command line.
        {std::string("http://radio.example/x\0tail", 27), {"http://radio.example/x"}},
    };
    std::vector<Start> expected;
    for (const auto& [url, arguments] : cases) {
        EXPECT_TRUE(open(url)) << url;
        expected.push_back({"chosen", arguments});
        // Waiting here before the next request keeps the recorded order the same as the expected
        // one.
        EXPECT_EQ(waitForStarts(expected.size()), expected);
    }
}

TEST_F(PlayerLaunchTest, TheChosenPlayerIsNeverHandedAUrlThatLooksLikeAnOption)
{
    choosePlayer();
    EXPECT_FALSE(open("-vo=null"));
    EXPECT_FALSE(open("--help"));
    EXPECT_TRUE(open("http://radio.example/"));
    // The whole record is compared, so a start recorded for either refused URL would show up here.
    EXPECT_EQ(waitForStarts(1), (std::vector<Start>{{"chosen", {"http://radio.example/"}}}));
}

TEST_F(PlayerLaunchTest, AKnownPlayerOnPathGetsTheEndOfOptionsMarkerBeforeTheUrl)
{
    struct Case
    {
        std::vector<std::string> onPath;
        std::string url;
        Start expected;
    };
    const std::string spaced = "http://radio.example/a b 'c' \"d\"";
    // The rows take away the preferred player one by one: mpv, vlc, celluloid, then mplayer, which
    // still comes before xdg-open. Behind "--" a URL with a leading dash is accepted, and an empty
    // URL drops the marker as well.
    const Case cases[] = {
        {{"mplayer", "celluloid", "vlc", "mpv", "xdg-open"}, spaced, {"mpv", {"--", spaced}}},
        {{"mpv"}, "-vo=null", {"mpv", {"--", "-vo=null"}}},
        {{"mpv"}, "", {"mpv", {}}},
        {{"mplayer", "celluloid", "vlc"}, spaced, {"vlc", {"--", spaced}}},
        {{"mplayer", "celluloid"}, spaced, {"celluloid", {"--", spaced}}},
        {{"mplayer", "xdg-open"}, "--help", {"mplayer", {"--", "--help"}}},
    };
    std::vector<Start> expected;
    for (const Case& c : cases) {
        usePath(c.onPath);
        EXPECT_TRUE(open(c.url)) << c.expected;
        expected.push_back(c.expected);
        EXPECT_EQ(waitForStarts(expected.size()), expected);
    }
}

TEST_F(PlayerLaunchTest, CelluloidIsNotHandedAUrlThatLooksLikeAnOption)
{
    // It reads "--mpv-..." options from anywhere on its command line.
    usePath({"celluloid", "mplayer"});
    // The refusal is final: mplayer is on PATH and would take such a URL behind "--", but it is
    // not tried instead.
    EXPECT_FALSE(open("--mpv-script=/tmp/x.lua"));
    EXPECT_TRUE(open("http://radio.example/"));
    EXPECT_EQ(waitForStarts(1),
              (std::vector<Start>{{"celluloid", {"--", "http://radio.example/"}}}));
}

TEST_F(PlayerLaunchTest, WithoutAPlayerTheDesktopOpensAPlaylistHoldingTheUrl)
{
    usePath({"xdg-open"});
    // The URL travels inside the file, not on the command line, so a leading dash is accepted
    // here. An empty URL still opens a playlist, with only its header.
    const std::pair<std::string, std::string> cases[] = {
        {"http://radio.example/a b", "#EXTM3U\nhttp://radio.example/a b\n"},
        {"-starts-with-a-dash", "#EXTM3U\n-starts-with-a-dash\n"},
        {"", "#EXTM3U\n"},
    };
    std::size_t count = 0;
    for (const auto& [url, playlist] : cases) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(open(url));
        const std::vector<Start> starts = waitForStarts(++count);
        // Stops the test on a timeout, since back() below must be this round's start.
        ASSERT_EQ(starts.size(), count);
        const Start& start = starts.back();
        EXPECT_EQ(start.program, "xdg-open");
        ASSERT_EQ(start.arguments.size(), 1u);
        const QString path = QString::fromStdString(start.arguments[0]);
        EXPECT_TRUE(path.startsWith(QDir::tempPath() + u'/')) << start.arguments[0];
        EXPECT_TRUE(path.endsWith(QStringLiteral(".m3u")));
        EXPECT_EQ(readFile(start.arguments[0]), playlist);        // still there for the player
        QDir(QFileInfo(path).absolutePath()).removeRecursively(); // made again when needed
    }
    // A line break would make two entries of one URL.
    EXPECT_FALSE(open("http://radio.example/\nfile:///etc/passwd"));
}

// The same URL twice must give two starts, even though nothing asked the first player to end.
TEST_F(PlayerLaunchTest, EveryRequestIsANewStart)
{
    usePath({"mpv"});
    EXPECT_TRUE(open("http://radio.example/"));
    EXPECT_TRUE(open("http://radio.example/"));
    EXPECT_EQ(waitForStarts(2).size(), 2u);
}

TEST_F(PlayerLaunchTest, NothingStartsWhenNoPlayerIsFound)
{
    usePath({});
    EXPECT_FALSE(open("http://radio.example/"));
}

} // namespace
