// SPDX-License-Identifier: GPL-3.0-or-later
// Which player a station is played with, on which stream addresses, and what
// is said when it cannot be.
#include "PlayerFixture.h"
#include "player/PlayerProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <functional>

using namespace quelmor;

namespace {

using PlayerSessionTest = PlayerFixture;

const std::string kStream = "http://radio.example/a b 'c' \"d\"";

TEST_F(PlayerSessionTest, TheFirstPlayerThatAppliesIsStarted)
{
    const std::vector<std::string> everyPlayer = {"mpv", "vlc", "celluloid", "mplayer", "xdg-open"};
    std::vector<Start> expected;
    const auto expect = [&](Start start) {
        expected.push_back(std::move(start));
        EXPECT_EQ(waitForStarts(expected.size()), expected);
    };

    // Each plays until the next one ends it: a player that ends at once failed.
    // 1. QUELMOR_PLAYER, before the settings file and every player on PATH.
    usePath(everyPlayer, kPlays);
    configurePlayer(QStringLiteral("mpv --configured %u"));
    choosePlayer(kPlays);
    play(kStream);
    expect({"chosen", {kStream}});
    qunsetenv("QUELMOR_PLAYER");

    // 2. The settings file's player, before those on PATH.
    play(kStream);
    expect({"mpv", {"--configured", "--", kStream}});
    configurePlayer(QString());

    // 3. The known players on PATH, in this order, each started to show its window.
    play(kStream);
    expect({"mpv", mpvArguments(runtime("mpv.sock"), kStream)});
    usePath({"vlc", "celluloid", "mplayer", "xdg-open"}, kPlays);
    play(kStream);
    expect({"vlc", {"--one-instance", "--no-playlist-enqueue", "--", kStream}});
    usePath({"celluloid", "mplayer", "xdg-open"}, kPlays);
    play(kStream);
    expect({"celluloid", {"--", kStream}});
    usePath({"mplayer", "xdg-open"}, kPlays);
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
    usePath({"mpv"}, kPlays);
    struct Case
    {
        QString command;
        Start expected;
    };
    const Case cases[] = {
        {QStringLiteral("mpv --title \"Radio \\\"now\\\"\" --url=%u --fs"),
         {"mpv", {"--title", "Radio \"now\"", "--url=" + kStream, "--fs"}}},
        {QStringLiteral("mpv %i 100%%"), {"mpv", {"100%", "--", kStream}}},
        // mpv is a known player: the address goes behind "--", and what the
        // line writes after it stays an option.
        {QStringLiteral("mpv %u --volume=50"), {"mpv", {"--volume=50", "--", kStream}}},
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
    expected.push_back({"mpv", {"--af=a,b", "--", kStream}});
    EXPECT_EQ(waitForStarts(expected.size()), expected);
    // A command line that breaks the rules starts nothing and says why.
    configurePlayer(QStringLiteral("mpv \"open %u"));
    play(kStream);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("is no command line: a quote is left open")))
        << failures[0].toStdString();
    EXPECT_EQ(startsAfterAWhile().size(), expected.size());
}

// A stream address reaches a player only when it is a network address,
// however the player is chosen: anything else starts nothing, not even the
// playlist of the desktop's player, and the user is told.
TEST_F(PlayerSessionTest, OnlyNetworkAddressesArePlayedWhicheverWayThePlayerIsChosen)
{
    const std::string written = path("written-by-the-player");
    const std::string refused[] = {
        "av://lavfi:sine=d=0.2,ametadata=mode=add:key=x:value=TEXT,ametadata=mode=print:file=" +
            written,
        "lavf://sine",
        "edl://" + written + ",0,1",
        "memory://#EXTM3U",
        "ytdl://abc",
        "file://" + written,
        "FILE:" + written,
        written,
        "music/a.mp3",
        "radio.example/live.mp3",
        "--log-file=" + written,
        "-",
        " http://radio.example/a",
        // mpv takes an address without "//" after its scheme as a path.
        "http:" + written,
        "http:secret.wav",
        "https:///x.wav",
    };
    const std::string played[] = {"http://radio.example/a", "HTTPS://radio.example/b",
                                  "rtsp://cam.example/c", "mmsh://radio.example/d"};
    struct Way
    {
        const char* name;
        std::function<void()> setUp;
    };
    const Way ways[] = {
        {"QUELMOR_PLAYER", [this] { choosePlayer(kPlays); }},
        {"player= in quelmor.conf",
         [this] {
             usePath({"mpv"}, kPlays);
             configurePlayer(QStringLiteral("mpv %u"));
         }},
        {"mpv on PATH", [this] { usePath({"mpv"}, kPlays); }},
        {"celluloid on PATH", [this] { usePath({"celluloid"}); }},
        {"the desktop's opener", [this] { usePath({"xdg-open"}); }},
    };
    std::size_t starts = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.setUp();
        for (const std::string& address : refused) {
            SCOPED_TRACE(address);
            failures.clear();
            play(address, "Basalt\x1b[2J Rock");
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0], QStringLiteral("\u201cBasalt\x1b[2J Rock\u201d could not be "
                                                  "played: its stream address is not a network "
                                                  "address."));
        }
        failures.clear();
        play("", "Silent");
        EXPECT_EQ(failures,
                  std::vector<QString>{QStringLiteral(
                      "\u201cSilent\u201d could not be played: it has no stream address.")});
        EXPECT_EQ(startsAfterAWhile().size(), starts);
        failures.clear();

        const bool listed = way.name == std::string("the desktop's opener");
        for (const std::string& address : played) {
            play(address);
            const auto all = waitForStarts(++starts);
            ASSERT_EQ(all.size(), starts);
            ASSERT_FALSE(all.back().arguments.empty());
            const std::string& last = all.back().arguments.back();
            EXPECT_EQ(listed ? readFile(last) : last,
                      listed ? "#EXTM3U\n" + address + "\n" : address);
        }
        qunsetenv("QUELMOR_PLAYER");
        configurePlayer(QString());
    }
    for (const QString& failure : failures)
        ADD_FAILURE() << failure.toStdString();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(written)));
    // The opener's playlists: one per stream played, none for the others.
    EXPECT_EQ(QDir(QString::fromStdString(runtime(""))).entryList({QStringLiteral("*.m3u")}).size(),
              qsizetype(std::size(played)));
}

// A bare program name is looked for in PATH's folders, never in the working
// folder, whatever PATH holds.
TEST_F(PlayerSessionTest, ABareNameIsLookedForOnPathOnly)
{
    const std::string work = path("work");
    QDir().mkpath(QString::fromStdString(work));
    addProgram("work/myplayer", "myplayer");
    const struct WorkingFolder
    {
        QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } restored;
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work)));
    struct Case
    {
        const char* name;
        std::function<void()> setPath;
    };
    const Case cases[] = {
        {"a folder without it", [this] { usePath({}); }},
        {"the working folder as .", [] { qputenv("PATH", "."); }},
        {"an empty entry",
         [this] {
             qputenv("PATH", QFile::encodeName(QString::fromStdString(path("bin1") + "::")));
         }},
        {"the working folder by a relative name", [] { qputenv("PATH", "../work"); }},
        {"PATH empty", [] { qputenv("PATH", ""); }},
        {"PATH unset", [] { qunsetenv("PATH"); }},
    };
    const QString settings = QStringLiteral("the player set in ") +
                             QString::fromStdString(path("config/quelmor/quelmor.conf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setPath();
        failures.clear();
        qputenv("QUELMOR_PLAYER", "myplayer");
        play("http://radio.example/a", "Aurora");
        qunsetenv("QUELMOR_PLAYER");
        configurePlayer(QStringLiteral("myplayer --x %u"));
        play("http://radio.example/a", "Aurora");
        configurePlayer(QString());
        EXPECT_EQ(failures,
                  (std::vector<QString>{
                      QStringLiteral("\u201cAurora\u201d could not be played with myplayer: the "
                                     "program was not found."),
                      QStringLiteral("\u201cAurora\u201d could not be played with %1: the "
                                     "program was not found.")
                          .arg(settings)}));
    }
    EXPECT_TRUE(startsAfterAWhile().empty());
    // Where PATH has it, it is the one that runs.
    qputenv("PATH", QFile::encodeName(QString::fromStdString(work)));
    qputenv("QUELMOR_PLAYER", "myplayer");
    play("http://radio.example/a");
    EXPECT_EQ(waitForStarts(1), (std::vector<Start>{{"myplayer", {"http://radio.example/a"}}}));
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

// One player at a time, whatever it is: the one started before is asked to
// end (SIGTERM to its process group), and the next starts only once it has
// ended; one that will not end is killed after PlayerProcess::kEndPatience.
TEST_F(PlayerSessionTest, APlayerStartedBeforeEndsBeforeTheNextStarts)
{
    const std::string log = path("order.txt");
    const auto player = [&](const std::string& onTerm) {
        return addProgram(
            "player-" + std::to_string(std::hash<std::string>()(onTerm)), "player",
            (onTerm + "\necho \"start $1 $$\" >> '" + log + "'\nwhile :; do sleep 0.05; done")
                .c_str());
    };
    // Takes its time to end, as a player closing its sound device does.
    const std::string slow =
        player("trap 'sleep 0.3; echo \"end $1\" >> \"" + log + "\"; exit 0' TERM");
    struct Way
    {
        const char* name;
        std::function<void()> setUp;
    };
    const Way ways[] = {
        {"player= in quelmor.conf",
         [&] { configurePlayer(QString::fromStdString(slow) + QStringLiteral(" %u")); }},
        {"QUELMOR_PLAYER",
         [&] { qputenv("QUELMOR_PLAYER", QFile::encodeName(QString::fromStdString(slow))); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QFile::remove(QString::fromStdString(log));
        way.setUp();
        play("http://radio.example/a");
        // Started, and hearing SIGTERM.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return readFile(log).find("start http://radio.example/a") != std::string::npos; },
            5000));
        play("http://radio.example/b");
        play("http://radio.example/c");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return readFile(log).find("start http://radio.example/c") != std::string::npos; },
            10000))
            << readFile(log);
        // Two clicks came at once: b was chosen before a had ended, and c
        // took its place while a ended.
        const std::string order = readFile(log);
        EXPECT_LT(order.find("end http://radio.example/a"),
                  order.find("start http://radio.example/c"))
            << order;
        EXPECT_EQ(order.find("start http://radio.example/b"), std::string::npos) << order;
        EXPECT_EQ(session.playback(), Playback::Playing);
        session.stop();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return readFile(log).find("end http://radio.example/c") != std::string::npos; },
            5000));
        EXPECT_EQ(session.playback(), Playback::Stopped);
        qunsetenv("QUELMOR_PLAYER");
        configurePlayer(QString());
    }
    EXPECT_TRUE(failures.empty()) << told();

    // One that does not hear SIGTERM is killed, and then the next starts.
    QFile::remove(QString::fromStdString(log));
    configurePlayer(QString::fromStdString(player("trap '' TERM")) + QStringLiteral(" %u"));
    play("http://radio.example/d");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !readFile(log).empty(); }, 5000));
    const int deaf = std::stoi(readFile(log).substr(readFile(log).rfind(' ') + 1));
    QElapsedTimer clock;
    clock.start();
    play("http://radio.example/e");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return readFile(log).find("start http://radio.example/e") != std::string::npos; },
        10000));
    EXPECT_GE(clock.elapsed(),
              std::chrono::milliseconds(PlayerProcess::kEndPatience).count() - 100);
    EXPECT_FALSE(isRunning(deaf));
    session.stop();
}

// The station plays from the click until its player ends, by itself or
// asked to.
TEST_F(PlayerSessionTest, ThePlaybackLastsAsLongAsItsPlayer)
{
    usePath({"mplayer"}, kPlays);
    std::vector<Playback> seen;
    QObject::connect(&session, &PlayerSession::changed,
                     [&] { seen.push_back(session.playback()); });
    EXPECT_FALSE(session.station().has_value());
    session.play({7, "Basalt Rock", "http://radio.example/b", {}, {}});
    ASSERT_TRUE(session.station().has_value());
    EXPECT_EQ(session.station()->station, 7u);
    EXPECT_EQ(session.playback(), Playback::Playing);
    // A player without a control channel takes neither pause nor volume.
    EXPECT_FALSE(session.isSteerable());
    EXPECT_FALSE(session.wasSteered());
    const std::string pidFile = path("bin2/mplayer.pid");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !readFile(pidFile).empty(); }, 5000));
    // Closed by the user after its first seconds: no failure, just the end.
    // (The first seconds' timer may fire a twentieth of them late.)
    QTest::qWait(int(std::chrono::milliseconds(PlayerProcess::kEarlyEnd).count()) + 500);
    ::kill(std::stoi(readFile(pidFile)), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Stopped; }, 5000));
    EXPECT_EQ(seen, (std::vector<Playback>{Playback::Playing, Playback::Stopped}));
    EXPECT_EQ(session.station()->station, 7u) << "the last station played is kept";
    EXPECT_TRUE(failures.empty()) << told();
    // A station that cannot be played leaves the playback as it was.
    session.play({8, "Silent", "", {}, {}});
    EXPECT_EQ(session.station()->station, 7u);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PlayerSessionTest, ChosenAndConfiguredPlayersStartAnewForEachStation)
{
    // Each once the one before has begun: one ended before its start would
    // leave no record.
    choosePlayer(kPlays);
    play("http://radio.example/a");
    ASSERT_EQ(waitForStarts(1).size(), 1u);
    play("http://radio.example/b");
    EXPECT_EQ(waitForStarts(2).size(), 2u);
    qunsetenv("QUELMOR_PLAYER");
    usePath({"vlc"}, kPlays);
    configurePlayer(QStringLiteral("vlc %u"));
    play("http://radio.example/c");
    ASSERT_EQ(waitForStarts(3).size(), 3u);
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
        // Its last line, however much came before it.
        {"talks, then fails",
         [this] {
             usePath({"mpv"}, "PATH=/usr/bin:/bin awk 'BEGIN { for (i = 0; i < 100000; i++) print "
                              "\"chatter\" }' >&2\n"
                              "echo 'Last words' >&2; exit 3");
         },
         "with mpv: it ended at once with status 3: Last words."},
        {"a line overwritten as on a terminal",
         [this] {
             usePath({"mpv"}, "printf 'Waiting 1\\rWaiting 2\\rNo route\\n\\n' >&2; exit 4");
         },
         "with mpv: it ended at once with status 4: No route."},
        {"no player at all", [this] { usePath({}); },
         "no media player was found: install mpv or VLC, or set one in "},
        // A live stream does not end by itself, whatever the status says.
        {"ends at once, well", [this] { usePath({"mpv"}); }, "with mpv: it ended at once."},
        // Its error output says why; what it prints on its standard output
        // is none of the launcher's business.
        {"a configured player ends at once, well",
         [this] {
             usePath({"myplayer"}, "echo 'Nothing to play' >&2; echo 'Bye'");
             configurePlayer(QStringLiteral("myplayer %u"));
         },
         ": it ended at once: Nothing to play."},
        // mpv's own words say why; mpv writes them to its standard output.
        {"mpv's stream answers 404",
         [this] {
             usePath({"mpv"}, "echo '[ffmpeg] http: HTTP error 404 Not Found'\n"
                              "echo 'Failed to open http://radio.example/gone.'; exit 2");
         },
         "with mpv: the stream answered HTTP 404; it ended at once with status 2: Failed to "
         "open http://radio.example/gone."},
        {"mpv cannot connect",
         [this] {
             usePath({"mpv"}, "echo '[ffmpeg] tcp: Connection to tcp://radio.example:80 "
                              "failed: Connection refused'\n"
                              "echo 'Failed to open http://radio.example/gone.'; exit 2");
         },
         "with mpv: could not connect: connection refused; it ended at once with status 2"},
        {"mpv set by the user, whose stream answers 404",
         [this] {
             usePath({"mpv"}, "echo '[ffmpeg] http: HTTP error 404 Not Found'; exit 2");
             configurePlayer(QStringLiteral("mpv --no-video %u"));
         },
         "the stream answered HTTP 404; it ended at once with status 2"},
        // VLC hands the stream to its running window, and ends.
        {"a player that hands the stream on ends at once, well", [this] { usePath({"vlc"}); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        qunsetenv("QUELMOR_PLAYER");
        configurePlayer(QString());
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
    // One at a time: the stand-ins record their starts as they run.
    for (const char* url :
         {"http://radio.example/a", "http://radio.example/b", "http://radio.example/a"}) {
        const std::size_t before = waitForStarts(0).size();
        play(url);
        ASSERT_EQ(waitForStarts(before + 1).size(), before + 1);
    }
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

// And they are not ended for a message written when the launcher no longer
// reads them.
TEST_F(PlayerSessionTest, PlayersPlayOnWhenTheLauncherEnds)
{
    usePath({"mplayer"},
            "echo $$ > \"$0.pid\"; while :; do echo 'Still here' >&2; sleep 0.05; done");
    auto own = std::make_unique<PlayerSession>();
    own->play({0, "Aurora", "http://radio.example/a", {}, {}});
    ASSERT_EQ(waitForStarts(1).size(), 1u);
    const QString pidFile = QString::fromStdString(
        QString::fromStdString(record()).section(u'/', 0, -2).toStdString() + "/bin2/mplayer.pid");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pidFile).size() > 0; }, 5000));
    own.reset();
    QTest::qWait(300);
    const int pid = std::stoi(readFile(pidFile.toStdString()));
    EXPECT_TRUE(isRunning(pid)) << "the player was ended with the launcher";
}

} // namespace
