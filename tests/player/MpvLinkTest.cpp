// SPDX-License-Identifier: GPL-3.0-or-later
// mpv heard through its control socket: the station plays until mpv says it
// stopped, failed or went, in mpv's own words when it failed; pause and
// volume reach it; a stream that never sounds is told.
#include "PlayerFixture.h"
#include "player/MpvReasons.h"
#include "support/linux/FakeMpv.h"

#include <QElapsedTimer>
#include <QTest>

using namespace quelmor;

namespace {

const std::string kFirst = "http://radio.example/a";
const std::string kNext = "http://radio.example/b";

// An mpv that is running already, left by a start before, on the socket.
class MpvLinkTest : public PlayerFixture
{
protected:
    MpvLinkTest()
    {
        usePath({"mpv"});
        EXPECT_EQ(PlayerSession::runtimeFolder().toStdString() + "/", runtime(""));
        mpv = std::make_unique<FakeMpv>(runtime("mpv.sock"));
        EXPECT_TRUE(mpv->isListening());
        // Each change of the playback, once.
        QObject::connect(&session, &PlayerSession::changed, [this] {
            if (seen.empty() || seen.back() != session.playback())
                seen.push_back(session.playback());
        });
    }

    // Plays the station and waits until mpv has it, and the switch's own
    // connection has gone with its answer: only the link's stays.
    void playOnMpv(std::size_t station, const std::string& url)
    {
        const auto loads = mpv->commandsNamed(QStringLiteral("loadfile")).size();
        session.play({station, "Station " + std::to_string(station), url, {}, {}});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return mpv->commandsNamed(QStringLiteral("loadfile")).size() > loads &&
                       mpv->clients() == 1;
            },
            5000));
    }

    std::unique_ptr<FakeMpv> mpv;
    std::vector<Playback> seen;
};

TEST_F(MpvLinkTest, TheStationPlaysUntilMpvSaysItStopped)
{
    playOnMpv(0, kFirst);
    EXPECT_EQ(session.playback(), Playback::Playing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isSteerable(); }, 5000));
    EXPECT_TRUE(session.wasSteered());
    mpv->sound();

    // The next station ends the first one for mpv ("stop"), which is no stop
    // for the user.
    playOnMpv(1, kNext);
    QTest::qWait(200);
    EXPECT_EQ(session.playback(), Playback::Playing);
    EXPECT_EQ(session.station()->station, 1u);
    mpv->sound();

    // Pause and volume go to mpv, and what mpv says of them comes back.
    session.setPaused(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Paused; }, 5000));
    EXPECT_TRUE(mpv->paused());
    session.setPaused(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Playing; }, 5000));
    session.setVolume(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.volume() == 0.5; }, 5000));
    EXPECT_EQ(mpv->volume(), 50.0);
    session.setVolume(7); // a desktop's slider past the top
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.volume() == 1.0; }, 5000));

    // The stream ended by itself.
    mpv->endFile(QStringLiteral("eof"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Stopped; }, 5000));
    EXPECT_TRUE(failures.empty()) << told();

    // A paused mpv is heard again when the next station is chosen.
    playOnMpv(2, kFirst);
    session.setPaused(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpv->paused(); }, 5000));
    playOnMpv(3, kNext);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mpv->paused(); }, 5000));

    // Stop goes to mpv, which then goes, as one started for a station does.
    session.stop();
    EXPECT_EQ(session.playback(), Playback::Stopped);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !mpv->commandsNamed(QStringLiteral("stop")).empty(); }, 5000));
    EXPECT_EQ(mpv->clients(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session.isSteerable(); }, 5000));
    EXPECT_TRUE(session.wasSteered()) << "the stopped station may be played again";
    EXPECT_TRUE(startsAfterAWhile().empty()) << "mpv took every station";
    EXPECT_TRUE(failures.empty()) << told();
}

TEST_F(MpvLinkTest, MpvClosedByTheUserStopsTheStation)
{
    playOnMpv(0, kFirst);
    mpv->sound();
    mpv->quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Stopped; }, 5000));
    EXPECT_EQ(seen, (std::vector<Playback>{Playback::Playing, Playback::Stopped}));
    EXPECT_TRUE(failures.empty()) << told();
}

TEST_F(MpvLinkTest, AStreamThatFailsIsToldInMpvsWords)
{
    struct Case
    {
        const char* fileError;
        QStringList messages;
        const char* told;
    };
    const Case cases[] = {
        {"loading failed",
         {QStringLiteral("http: HTTP error 404 Not Found"),
          QStringLiteral("Failed to open http://radio.example/a.")},
         "the stream answered HTTP 404"},
        {"loading failed",
         {QStringLiteral("tcp: Failed to resolve hostname radio.example: Name or service not "
                         "known")},
         "could not connect: the server's name was not found"},
        {"unrecognized file format",
         {QStringLiteral("Failed to recognize file format.")},
         "unsupported format"},
        // A cause mpv gives in no words the launcher knows: as mpv says it.
        {"loading failed", {QStringLiteral("Something new")}, "loading failed: Something new"},
        {"", {}, "its stream failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        failures.clear();
        playOnMpv(4, kFirst);
        mpv->endFile(QStringLiteral("error"), QString::fromLatin1(c.fileError), c.messages);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 5000));
        EXPECT_EQ(failures, std::vector<QString>{
                                QStringLiteral("\u201cStation 4\u201d could not be played with "
                                               "mpv: ") +
                                QString::fromLatin1(c.told) + u'.'});
        EXPECT_EQ(session.playback(), Playback::Stopped);
    }
    // An end-file error of the station before a switch is that station's.
    playOnMpv(5, kFirst);
    failures.clear();
    const auto before = mpv->entry();
    playOnMpv(6, kNext);
    ASSERT_GT(mpv->entry(), before);
    EXPECT_EQ(session.playback(), Playback::Playing);
}

// A stream that sounds within PlayerSession::kStartPatience is never told;
// one that has not sounded by then is, and mpv stops trying.
TEST_F(MpvLinkTest, AStreamThatNeverSoundsIsToldAfterItsPatience)
{
    const auto patience = std::chrono::milliseconds(PlayerSession::kStartPatience).count();
    playOnMpv(0, kFirst);
    mpv->sound();
    QTest::qWait(int(patience) + 500);
    EXPECT_TRUE(failures.empty()) << told();
    EXPECT_EQ(session.playback(), Playback::Playing);

    QElapsedTimer clock;
    clock.start();
    playOnMpv(1, kNext);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, int(patience) + 5000));
    EXPECT_GE(clock.elapsed(), patience - 100);
    EXPECT_EQ(failures.front(), QStringLiteral("\u201cStation 1\u201d could not be played with "
                                               "mpv: the stream did not start within 10 s."));
    EXPECT_EQ(session.playback(), Playback::Stopped);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !mpv->commandsNamed(QStringLiteral("stop")).empty(); }, 5000));
}

TEST(MpvFailureReason, NamesTheCauseTheUserCanActOn)
{
    struct Case
    {
        const char* fileError;
        QStringList messages;
        const char* reason; // empty: none known
    };
    const Case cases[] = {
        {"loading failed",
         {QStringLiteral("http: HTTP error 503 Service Unavailable")},
         "the stream answered HTTP 503"},
        {"",
         {QStringLiteral("[ffmpeg] http: HTTP error 404 File not found"),
          QStringLiteral("Failed to open http://x/.")},
         "the stream answered HTTP 404"},
        {"",
         {QStringLiteral("tcp: Connection to tcp://x:80 failed: Connection refused")},
         "could not connect: connection refused"},
        {"",
         {QStringLiteral("tcp: Connection to tcp://x:80 failed: Connection timed out")},
         "could not connect: the server did not answer"},
        {"",
         {QStringLiteral("tcp: Connection to tcp://x:80 failed: No route to host")},
         "could not connect: the server is out of reach"},
        {"",
         {QStringLiteral("tls: The TLS connection was non-properly terminated.")},
         "could not connect: the secure connection failed"},
        {"unrecognized file format", {}, "unsupported format"},
        {"no audio or video data played", {}, "the stream held nothing to play"},
        // The latest message that names a cause is the one that ended it.
        {"",
         {QStringLiteral("http: HTTP error 404 Not Found"),
          QStringLiteral("tcp: Failed to resolve hostname x: Name or service not known")},
         "could not connect: the server's name was not found"},
        {"loading failed", {QStringLiteral("Failed to open http://x/.")}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(mpvFailureReason(QString::fromLatin1(c.fileError), c.messages),
                  QString::fromLatin1(c.reason));
    }
}

} // namespace

// An mpv just started that fails at once may do so before the link has
// asked for its messages: its socket tells of the failure without the
// cause, which mpv writes as it ends. The one warning gives mpv's words, or
// what the socket said when mpv plays on.
TEST_F(PlayerFixture, ANewMpvThatFailsAtOnceIsToldInItsOwnWords)
{
    const std::string go = path("go");
    const struct
    {
        const char* name;
        const char* then; // once the test has ended the stream
        const char* told;
    } cases[] = {
        {"ends with its words",
         "echo '[ffmpeg] http: HTTP error 404 Not Found'\n"
         "echo 'Failed to open http://radio.example/a.'; exit 2",
         "the stream answered HTTP 404; it ended at once with status 2: Failed to open "
         "http://radio.example/a."},
        {"plays on", "while :; do sleep 0.05; done", "loading failed"},
    };
    std::size_t starts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        QFile::remove(QString::fromStdString(go));
        const std::string script = "while [ ! -e '" + go + "' ]; do sleep 0.02; done\n" + c.then;
        usePath({"mpv"}, script.c_str());
        play(kFirst);
        ASSERT_EQ(waitForStarts(++starts).size(), starts);
        // The new mpv opens its socket.
        FakeMpv mpv(runtime("mpv.sock"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return session.isSteerable() && mpv.clients() == 1; }, 2000));
        mpv.endFile(QStringLiteral("error"), QStringLiteral("loading failed"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Stopped; }, 2000));
        writeFile("go", "");
        QTest::qWait(int(std::chrono::milliseconds(PlayerSession::kFailureHold).count()) + 300);
        EXPECT_EQ(failures,
                  std::vector<QString>{
                      QStringLiteral("\u201cAurora FM\u201d could not be played with mpv: ") +
                      QString::fromLatin1(c.told) + u'.'})
            << told();
        session.stop();
    }
}

// An mpv told to stop through its socket goes, however soon: no failure.
TEST_F(PlayerFixture, ANewMpvStoppedAtOnceHasNotFailed)
{
    const std::string socket = runtime("mpv.sock");
    // Plays while its socket is there, as mpv plays until it quits.
    const std::string script = "while [ ! -S '" + socket + "' ]; do sleep 0.02; done\n" +
                               "while [ -S '" + socket + "' ]; do sleep 0.02; done";
    usePath({"mpv"}, script.c_str());
    play(kFirst);
    ASSERT_EQ(waitForStarts(1).size(), 1u);
    FakeMpv mpv(socket);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isSteerable() && mpv.clients() == 1; }, 2000));
    mpv.sound();
    session.stop();
    EXPECT_EQ(session.playback(), Playback::Stopped);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !QFile::exists(QString::fromStdString(socket)); }, 2000));
    QTest::qWait(500);
    EXPECT_TRUE(failures.empty()) << told();
}
