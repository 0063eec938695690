// SPDX-License-Identifier: GPL-3.0-or-later
// Playing stations with stand-in players: small shell scripts that record
// their name and arguments, then do as the test asks (end at once, fail with
// a message, or play until asked to quit).
#include "player/PlayerSession.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTest>
#include <csignal>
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

std::ostream& operator<<(std::ostream& out, const Start& start)
{
    out << start.program << " (";
    for (const auto& argument : start.arguments)
        out << '[' << argument << ']';
    return out << ')';
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a stand-in does once it has recorded its start.
const char* const kEnds = "";
const char* const kFails =
    "echo 'Failed to open the stream' >&2; echo 'Exiting... (Errors)' >&2; exit 2";
const char* const kPlays =
    "trap 'echo \"<quit $$>\" >> \"$0.quit\"; exit 0' TERM; echo $$ > \"$0.pid\"\n"
    "while :; do sleep 0.05; done";

// The variables a player is chosen by, each test's own.
const char* const kVariables[] = {"PATH", "QUELMOR_PLAYER", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                  "HOME"};

class PlayerSessionTest : public ::testing::Test
{
protected:
    PlayerSessionTest()
    {
        for (const char* name : kVariables)
            saved_.emplace_back(qEnvironmentVariableIsSet(name), qgetenv(name));
        qunsetenv("QUELMOR_PLAYER");
        qputenv("HOME", QFile::encodeName(QString::fromStdString(dir_.path())));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(dir_.path("config"))));
        QDir().mkpath(QString::fromStdString(dir_.path("runtime")));
        QFile::setPermissions(QString::fromStdString(dir_.path("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(dir_.path("runtime"))));
        usePath({});
        QObject::connect(&session, &PlayerSession::failed,
                         [this](const QString& message) { failures.push_back(message); });
    }
    ~PlayerSessionTest() override
    {
        // Stand-ins still playing are asked to quit.
        for (const auto& pidFile : pidFiles_)
            if (const std::string pid = readFile(pidFile); !pid.empty())
                ::kill(std::stoi(pid), SIGKILL);
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i].first)
                qputenv(kVariables[i], saved_[i].second);
            else
                qunsetenv(kVariables[i]);
        }
    }

    // Makes PATH a fresh folder holding stand-ins of these names only.
    void usePath(const std::vector<std::string>& programs, const char* then = kEnds)
    {
        const std::string folder = "bin" + std::to_string(++folders_);
        QDir().mkpath(QString::fromStdString(dir_.path(folder)));
        for (const auto& name : programs)
            addProgram(folder + "/" + name, name, then);
        qputenv("PATH", QFile::encodeName(QString::fromStdString(dir_.path(folder))));
    }

    std::string addProgram(const std::string& file, const std::string& name,
                           const char* then = kEnds)
    {
        const std::string path =
            dir_.write(file, "#!/bin/sh\n"
                             "out='" +
                                 name +
                                 "'\n"
                                 "for a in \"$@\"; do out=\"$out\n[$a]\"; done\n"
                                 "printf '%s\\n<end>\\n' \"$out\" >> '" +
                                 record() + "'\n" + then + "\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pidFiles_.push_back(path + ".pid");
        return path;
    }

    // QUELMOR_PLAYER names a stand-in outside PATH.
    void choosePlayer(const char* then = kEnds)
    {
        qputenv("QUELMOR_PLAYER", QFile::encodeName(QString::fromStdString(
                                      addProgram("chosen-player", "chosen", then))));
    }

    // quelmor.conf's player, as QSettings writes it.
    void writeSettings(const std::string& text) const
    {
        QDir().mkpath(QString::fromStdString(dir_.path("config/quelmor")));
        dir_.write("config/quelmor/quelmor.conf", text);
    }

    void configurePlayer(const QString& command)
    {
        QSettings(QString::fromStdString(dir_.path("config/quelmor/quelmor.conf")),
                  QSettings::IniFormat)
            .setValue(QStringLiteral("player"), command);
    }

    std::string record() const { return dir_.path("record.txt"); }
    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        return dir_.write(name, bytes);
    }
    std::string runtime(const std::string& name) const
    {
        return dir_.path("runtime/quelmor/" + name);
    }

    // Waits (bounded) until the stand-ins have recorded this many starts.
    // The starts recorded once a start that was not due would have shown.
    std::vector<Start> startsAfterAWhile() const
    {
        QTest::qWait(300);
        return recordedStarts();
    }

    std::vector<Start> waitForStarts(std::size_t count) const
    {
        std::vector<Start> starts;
        // On a timeout the starts recorded so far are returned, for the test to compare.
        [[maybe_unused]] const bool all =
            QTest::qWaitFor([&] { return (starts = recordedStarts()).size() >= count; }, 10000);
        return starts;
    }

    void play(const std::string& url, const std::string& station = "Aurora FM")
    {
        session.play(station, url);
    }

    PlayerSession session;
    std::vector<QString> failures;

private:
    std::vector<Start> recordedStarts() const
    {
        std::vector<Start> starts;
        std::istringstream lines(readFile(record()));
        Start start;
        bool named = false;
        for (std::string line; std::getline(lines, line);) {
            if (line == "<end>") {
                starts.push_back(std::exchange(start, {}));
                named = false;
            } else if (!named) {
                start.program = line;
                named = true;
            } else {
                start.arguments.push_back(line.substr(1, line.size() - 2));
            }
        }
        return starts;
    }

    TempDir dir_;
    std::vector<std::pair<bool, QByteArray>> saved_;
    std::vector<std::string> pidFiles_;
    int folders_ = 0;
};

const std::string kStream = "http://radio.example/a b 'c' \"d\"";

std::vector<std::string> mpvArguments(const std::string& socket, const std::string& url)
{
    return {"--player-operation-mode=pseudo-gui",
            "--input-ipc-server=" + socket,
            "--terminal=yes",
            "--msg-level=all=error",
            "--",
            url};
}

TEST_F(PlayerSessionTest, TheFirstPlayerThatAppliesIsStarted)
{
    const std::vector<std::string> everyPlayer = {"mpv", "vlc", "celluloid", "mplayer", "xdg-open"};
    std::vector<Start> expected;
    const auto expect = [&](Start start) {
        expected.push_back(std::move(start));
        EXPECT_EQ(waitForStarts(expected.size()), expected);
    };

    // 1. QUELMOR_PLAYER, before the settings file and every player on PATH.
    usePath(everyPlayer);
    configurePlayer(QStringLiteral("mpv --configured %u"));
    choosePlayer();
    play(kStream);
    expect({"chosen", {kStream}});
    qunsetenv("QUELMOR_PLAYER");

    // 2. The settings file's player, before those on PATH.
    play(kStream);
    expect({"mpv", {"--configured", kStream}});
    configurePlayer(QString());

    // 3. The known players on PATH, in this order, each started to show its window.
    play(kStream);
    expect({"mpv", mpvArguments(runtime("mpv.sock"), kStream)});
    usePath({"vlc", "celluloid", "mplayer", "xdg-open"});
    play(kStream);
    expect({"vlc", {"--one-instance", "--no-playlist-enqueue", "--", kStream}});
    usePath({"celluloid", "mplayer", "xdg-open"});
    play(kStream);
    expect({"celluloid", {"--", kStream}});
    usePath({"mplayer", "xdg-open"});
    play(kStream);
    expect({"mplayer", {"--", kStream}});

    // 4. The desktop's opener, on a playlist of the station.
    usePath({"xdg-open"});
    play(kStream);
    const auto starts = waitForStarts(expected.size() + 1);
    ASSERT_EQ(starts.size(), expected.size() + 1);
    EXPECT_EQ(starts.back().program, "xdg-open");
    ASSERT_EQ(starts.back().arguments.size(), 1u);
    EXPECT_EQ(readFile(starts.back().arguments[0]), "#EXTM3U\n" + kStream + "\n");
    EXPECT_TRUE(failures.empty());
}

TEST_F(PlayerSessionTest, TheSettingsFilesPlayerIsACommandLineAsAMenuEntryWritesIt)
{
    usePath({"mpv"});
    struct Case
    {
        QString command;
        Start expected;
    };
    const QString dir = QString::fromStdString(record()).section(u'/', 0, -2);
    const Case cases[] = {
        {QStringLiteral("mpv --title \"Radio \\\"now\\\"\" --url=%u --fs"),
         {"mpv", {"--title", "Radio \"now\"", "--url=" + kStream, "--fs"}}},
        {QStringLiteral("mpv %i 100%%"), {"mpv", {"100%", kStream}}},
    };
    std::vector<Start> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        configurePlayer(c.command);
        play(kStream);
        expected.push_back(c.expected);
        EXPECT_EQ(waitForStarts(expected.size()), expected);
    }
    // Written by hand, with a comma that QSettings would have quoted.
    writeSettings("[General]\nplayer=mpv --af=a,b %u\n");
    play(kStream);
    expected.push_back({"mpv", {"--af=a,b", kStream}});
    EXPECT_EQ(waitForStarts(expected.size()), expected);
    // A command line that breaks the rules starts nothing and says why.
    configurePlayer(QStringLiteral("mpv \"open %u"));
    play(kStream);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("is no command line: a quote is left open")))
        << failures[0].toStdString();
    EXPECT_EQ(startsAfterAWhile().size(), expected.size());
}

TEST_F(PlayerSessionTest, APlayerIsNeverHandedAUrlItCouldTakeForAnOption)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"chosen", [this] { choosePlayer(); }},
        {"configured without %u",
         [this] {
             usePath({"mpv"});
             configurePlayer(QStringLiteral("mpv"));
         }},
        {"celluloid", [this] { usePath({"celluloid"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        c.setUp();
        play("--script=/tmp/x.lua");
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(failures[0].contains(QStringLiteral("could take for an option")));
        qunsetenv("QUELMOR_PLAYER");
        configurePlayer(QString());
    }
    // mpv and VLC take "--" before the URL, and with it any URL.
    usePath({"mpv"});
    play("-vo=null");
    EXPECT_EQ(waitForStarts(1),
              (std::vector<Start>{{"mpv", mpvArguments(runtime("mpv.sock"), "-vo=null")}}));
}

// mpv plays the next station in its own window, told through its control
// socket; once the user has closed it, the next station starts a new one.
TEST_F(PlayerSessionTest, MpvTakesTheNextStationInItsWindow)
{
    usePath({"mpv"});
    play("http://radio.example/a");
    EXPECT_EQ(
        waitForStarts(1),
        (std::vector<Start>{{"mpv", mpvArguments(runtime("mpv.sock"), "http://radio.example/a")}}));

    // The stand-in for the running mpv's control socket.
    QLocalServer mpv;
    ASSERT_TRUE(mpv.listen(QString::fromStdString(runtime("mpv.sock"))));
    QByteArray told;
    QObject::connect(&mpv, &QLocalServer::newConnection, [&] {
        QLocalSocket* client = mpv.nextPendingConnection();
        QObject::connect(client, &QLocalSocket::readyRead,
                         [&told, client] { told += client->readAll(); });
    });
    play("http://radio.example/b \"quoted\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.endsWith('\n'); }, 5000));
    EXPECT_EQ(
        told,
        "{\"command\":[\"loadfile\",\"http://radio.example/b \\\"quoted\\\"\",\"replace\"]}\n");
    EXPECT_EQ(startsAfterAWhile().size(), 1u);

    mpv.close(); // the user closed the player
    play("http://radio.example/c");
    EXPECT_EQ(waitForStarts(2).back(),
              (Start{"mpv", mpvArguments(runtime("mpv.sock"), "http://radio.example/c")}));
    EXPECT_TRUE(failures.empty());
}

// A player with no means of taking the next station is asked to quit, so
// that only one station plays at a time.
TEST_F(PlayerSessionTest, AnotherKnownPlayerStartedBeforeQuitsForTheNext)
{
    usePath({"mplayer"}, kPlays);
    play("http://radio.example/a");
    ASSERT_EQ(waitForStarts(1).size(), 1u);
    const std::string quits =
        QString::fromStdString(record()).section(u'/', 0, -2).toStdString() + "/bin2/mplayer.quit";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(
                QString::fromStdString(quits.substr(0, quits.size() - 5) + ".pid"));
        },
        5000));
    play("http://radio.example/b");
    EXPECT_EQ(waitForStarts(2).size(), 2u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(quits).starts_with("<quit"); }, 5000));
}

TEST_F(PlayerSessionTest, ChosenAndConfiguredPlayersStartAnewForEachStation)
{
    choosePlayer();
    play("http://radio.example/a");
    play("http://radio.example/b");
    EXPECT_EQ(waitForStarts(2).size(), 2u);
    qunsetenv("QUELMOR_PLAYER");
    usePath({"vlc"});
    configurePlayer(QStringLiteral("vlc %u"));
    play("http://radio.example/c");
    play("http://radio.example/d");
    EXPECT_EQ(waitForStarts(4).size(), 4u);
}

TEST_F(PlayerSessionTest, APlayerThatCannotStartOrEndsAtOnceIsReported)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        const char* said; // in the report; empty: nothing reported
    };
    const Case cases[] = {
        {"not there", [] { qputenv("QUELMOR_PLAYER", "/no/such/player"); },
         "with /no/such/player: the program was not found."},
        {"not a program",
         [this] {
             qputenv("QUELMOR_PLAYER",
                     QFile::encodeName(QString::fromStdString(writeFile("not-runnable", "x"))));
         },
         "the program may not be run."},
        {"ends with a failure", [this] { usePath({"mpv"}, kFails); },
         "with mpv: it ended at once with status 2: Exiting... (Errors)."},
        {"killed", [this] { usePath({"mpv"}, "kill -9 $$"); },
         "with mpv: it was ended at once by signal 9"},
        {"no player at all", [this] { usePath({}); },
         "no media player was found: install mpv or VLC, or set one in "},
        {"ends at once, well", [this] { usePath({"mpv"}); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        qunsetenv("QUELMOR_PLAYER");
        c.setUp();
        play("http://radio.example/gone", "Basalt Rock");
        if (*c.said == '\0') {
            QTest::qWait(500);
            EXPECT_TRUE(failures.empty());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 5000));
        EXPECT_TRUE(
            failures[0].startsWith(QStringLiteral("\u201cBasalt Rock\u201d could not be played")))
            << failures[0].toStdString();
        EXPECT_TRUE(failures[0].contains(QString::fromUtf8(c.said))) << failures[0].toStdString();
    }
}

// A click leaves no new file behind: the desktop's player gets one playlist
// per stream, written anew each time, in the launcher's own folder.
TEST_F(PlayerSessionTest, PlaylistsAreOnePerStreamAndUsedAgain)
{
    usePath({"xdg-open"});
    play("http://radio.example/a");
    play("http://radio.example/b");
    play("http://radio.example/a");
    const auto starts = waitForStarts(3);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].arguments, starts[2].arguments);
    EXPECT_NE(starts[0].arguments, starts[1].arguments);
    for (const Start& start : starts)
        EXPECT_TRUE(QString::fromStdString(start.arguments.at(0))
                        .startsWith(QString::fromStdString(runtime(""))));
    EXPECT_EQ(QDir(QString::fromStdString(runtime(""))).entryList({QStringLiteral("*.m3u")}).size(),
              2);
    // A line break would make two entries of one URL.
    play("http://radio.example/\nfile:///etc/passwd");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(startsAfterAWhile().size(), 3u);
}

TEST_F(PlayerSessionTest, PlayersPlayOnWhenTheLauncherEnds)
{
    usePath({"mplayer"}, kPlays);
    auto own = std::make_unique<PlayerSession>();
    own->play("Aurora", "http://radio.example/a");
    ASSERT_EQ(waitForStarts(1).size(), 1u);
    const QString pidFile = QString::fromStdString(
        QString::fromStdString(record()).section(u'/', 0, -2).toStdString() + "/bin2/mplayer.pid");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pidFile).size() > 0; }, 5000));
    own.reset();
    QTest::qWait(200);
    const int pid = std::stoi(readFile(pidFile.toStdString()));
    EXPECT_EQ(::kill(pid, 0), 0) << "the player was ended with the launcher";
}

} // namespace
