// SPDX-License-Identifier: GPL-3.0-or-later
// mpv takes the next station through its control socket, and whatever holds
// that socket without taking the station never swallows a click.
#include "player/MpvSwitch.h"

#include "PlayerFixture.h"
#include "support/linux/FakeMpv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelmor;

namespace {

using MpvSwitchTest = PlayerFixture;

// The stand-in for what listens on mpv's control socket.
class SocketHolder
{
public:
    enum class Way
    {
        Answers,        // as mpv: an event, then its answer to the command
        AnswersError,   // as mpv to a command it refuses
        AnswersAnother, // an answer, but to another request
        NeverReads,     // as a stopped mpv: the system accepts, nobody reads
        HangsUp,        // reads, then closes
        TalksOn,        // one line longer than any answer
    };

    SocketHolder(const std::string& path, Way way) : way_(way)
    {
        QLocalServer::removeServer(QString::fromStdString(path));
        listening_ = server_.listen(QString::fromStdString(path));
        QObject::connect(&server_, &QLocalServer::newConnection, [this] { take(); });
    }

    bool isListening() const { return listening_; }
    // Every line it has read.
    const QByteArray& told() const { return told_; }

private:
    void take()
    {
        QLocalSocket* client = server_.nextPendingConnection();
        if (way_ == Way::NeverReads)
            return;
        QObject::connect(client, &QLocalSocket::readyRead, [this, client] {
            told_ += client->readAll();
            if (!told_.endsWith('\n'))
                return;
            switch (way_) {
            case Way::Answers:
                client->write("{\"event\":\"idle\"}\n{\"data\":{\"playlist_entry_id\":2},"
                              "\"request_id\":1,\"error\":\"success\"}\n");
                break;
            case Way::AnswersError:
                client->write("{\"request_id\":1,\"error\":\"invalid parameter\"}\n");
                break;
            case Way::AnswersAnother:
                client->write("{\"request_id\":7,\"error\":\"success\"}\n");
                break;
            case Way::HangsUp:
                client->disconnectFromServer();
                break;
            case Way::TalksOn:
                client->write(QByteArray(100 * 1024, 'x'));
                break;
            case Way::NeverReads:
                break;
            }
        });
    }

    Way way_;
    QLocalServer server_;
    bool listening_ = false;
    QByteArray told_;
};

const std::string kFirst = "http://radio.example/a";
const std::string kNext = "http://radio.example/b \"quoted\"";

// mpv plays the next station in its own window, told through its control
// socket and titled with the station's name; once the user has closed it,
// the next station starts a new one.
TEST_F(MpvSwitchTest, MpvTakesTheNextStationInItsWindow)
{
    usePath({"mpv"}, kPlays);
    play(kFirst);
    EXPECT_EQ(waitForStarts(1),
              (std::vector<Start>{{"mpv", mpvArguments(runtime("mpv.sock"), kFirst)}}));

    // The mpv just started opens its socket.
    auto mpv = std::make_unique<FakeMpv>(runtime("mpv.sock"));
    ASSERT_TRUE(mpv->isListening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.isSteerable(); }, 5000));
    session.play({1, "Basalt, \"Rock\"", kNext, QString::fromStdString(path("logo.jpg")), {}});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !mpv->commandsNamed(QStringLiteral("loadfile")).empty(); }, 5000));
    // The options of the entry: a comma or a quote in the name ends nothing.
    EXPECT_EQ(
        mpv->commandsNamed(QStringLiteral("loadfile")).front(),
        (QJsonArray{QStringLiteral("loadfile"), QString::fromStdString(kNext),
                    QStringLiteral("replace"),
                    QStringLiteral("force-media-title=%14%Basalt, \"Rock\",cover-art-files=%") +
                        QString::number(path("logo.jpg").size()) + u'%' +
                        QString::fromStdString(path("logo.jpg"))}));
    QTest::qWait(int(std::chrono::milliseconds(MpvSwitch::kAnswerTime).count()));
    EXPECT_EQ(startsAfterAWhile().size(), 1u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(runtime("mpv.sock"))));
    EXPECT_EQ(session.station()->station, 1u);
    EXPECT_EQ(session.playback(), Playback::Playing);

    mpv.reset(); // the user closed the player
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.playback() == Playback::Stopped; }, 5000));
    play("http://radio.example/c");
    EXPECT_EQ(waitForStarts(2).back(),
              (Start{"mpv", mpvArguments(runtime("mpv.sock"), "http://radio.example/c")}));
    EXPECT_TRUE(failures.empty());
}

// A logo whose path has a colon would be two files to mpv, and is left out;
// an empty list drops the picture of the station before.
TEST(MpvEntryOptions, QuoteEachValueAndLeaveOutALogoMpvWouldSplit)
{
    EXPECT_EQ(mpvEntryOptions({QStringLiteral("Caf\u00e9"), QStringLiteral("/c/a.jpg")}),
              QStringLiteral("force-media-title=%5%Caf\u00e9,cover-art-files=%8%/c/a.jpg"));
    EXPECT_EQ(mpvEntryOptions({QStringLiteral("A"), QStringLiteral("/c:d/a.jpg")}),
              QStringLiteral("force-media-title=%1%A,cover-art-files=%0%"));
    EXPECT_EQ(mpvEntryOptions({QString(), QString()}),
              QStringLiteral("force-media-title=%0%,cover-art-files=%0%"));
}

// A click that nothing on the socket takes starts a new mpv, without the
// launcher waiting for the answer; what held the socket is moved aside, so
// that the new mpv can listen there.
TEST_F(MpvSwitchTest, AStationNoMpvTakesStartsANewOne)
{
    using Way = SocketHolder::Way;
    const struct
    {
        const char* name;
        Way way;
    } cases[] = {
        {"never reads", Way::NeverReads},
        {"answers with an error", Way::AnswersError},
        {"answers another request", Way::AnswersAnother},
        {"hangs up", Way::HangsUp},
        {"talks on", Way::TalksOn},
    };
    usePath({"mpv"}, kPlays);
    const QString socket = QString::fromStdString(runtime("mpv.sock"));
    const QString setAside = socket + QStringLiteral(".stale");
    std::size_t starts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PlayerSession::runtimeFolder().toStdString() + "/", runtime(""));
        QFile::remove(setAside);
        const SocketHolder holder(runtime("mpv.sock"), c.way);
        ASSERT_TRUE(holder.isListening());
        QElapsedTimer clock;
        clock.start();
        play(kNext);
        EXPECT_LT(clock.elapsed(), 500) << "the click waited for the answer";
        EXPECT_EQ(waitForStarts(++starts).back(),
                  (Start{"mpv", mpvArguments(runtime("mpv.sock"), kNext)}));
        EXPECT_TRUE(QFile::exists(setAside));
        EXPECT_FALSE(QFile::exists(socket));
    }
    EXPECT_EQ(startsAfterAWhile().size(), starts);
    EXPECT_TRUE(failures.empty());
}

// The station clicked last is the one that plays: a click while mpv's
// answer is awaited takes the place of the one before.
TEST_F(MpvSwitchTest, ANewerClickWinsOverOneAwaitingItsAnswer)
{
    usePath({"mpv"});
    ASSERT_EQ(PlayerSession::runtimeFolder().toStdString() + "/", runtime(""));
    const SocketHolder stopped(runtime("mpv.sock"), SocketHolder::Way::NeverReads);
    ASSERT_TRUE(stopped.isListening());
    play(kFirst);
    QTest::qWait(100);
    play(kNext);
    EXPECT_EQ(waitForStarts(1).back(), (Start{"mpv", mpvArguments(runtime("mpv.sock"), kNext)}));
    QTest::qWait(int(std::chrono::milliseconds(MpvSwitch::kAnswerTime).count()));
    EXPECT_EQ(startsAfterAWhile().size(), 1u);
}

bool isPrivateFolder(const std::string& path)
{
    struct stat st
    {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Where the usual name of the launcher's folder is not a folder of this
// user's alone, the launcher uses another name beside it, the same at every
// start and kept when the launcher ends: the next start finds the mpv the
// one before left playing, and switches it.
TEST_F(MpvSwitchTest, TheLaunchersOwnFolderIsFoundAgainByTheNextStart)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& usual)> take;
        const char* expected; // the suffix of the folder used
    };
    std::vector<Case> cases = {
        {"a file", [this](const std::string& usual) { writeFile(usual, "x"); }, "-1"},
        {"a link to a private folder",
         [this](const std::string& usual) {
             QDir().mkpath(QString::fromStdString(path(usual + "-elsewhere")));
             ::chmod(path(usual + "-elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(path(usual + "-elsewhere"), path(usual));
         },
         "-1"},
        {"a folder others may enter, and a file after it",
         [this](const std::string& usual) {
             QDir().mkpath(QString::fromStdString(path(usual)));
             ::chmod(path(usual).c_str(), 0755);
             writeFile(usual + "-1", "x");
         },
         "-2"},
    };
    if (::geteuid() == 0)
        cases.push_back({"a folder of someone else's",
                         [this](const std::string& usual) {
                             QDir().mkpath(QString::fromStdString(path(usual)));
                             ::chmod(path(usual).c_str(), 0700);
                             [[maybe_unused]] const int owned =
                                 ::chown(path(usual).c_str(), 65534, 65534);
                         },
                         "-1"});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string runtime = "runtime-" + std::to_string(i);
        QDir().mkpath(QString::fromStdString(path(runtime)));
        ::chmod(path(runtime).c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(path(runtime))));
        cases[i].take(runtime + "/quelmor");
        const std::string expected = path(runtime + "/quelmor") + cases[i].expected;
        EXPECT_EQ(PlayerSession::runtimeFolder().toStdString(), expected);
        EXPECT_TRUE(isPrivateFolder(expected));
        EXPECT_EQ(PlayerSession::runtimeFolder().toStdString(), expected);
    }
    // Without XDG_RUNTIME_DIR, beside the others' in the temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(QString::fromStdString(path("tmp")));
    qputenv("TMPDIR", QFile::encodeName(QString::fromStdString(path("tmp"))));
    const std::string usual = "tmp/quelmor-" + std::to_string(::geteuid());
    writeFile(usual, "x");
    EXPECT_EQ(PlayerSession::runtimeFolder().toStdString(), path(usual + "-1"));

    // A launcher starts mpv there, and ends; the next one switches that mpv.
    usePath({"mpv"});
    const std::string socket = path(usual + "-1/mpv.sock");
    {
        PlayerSession first;
        first.play({0, "Aurora FM", kFirst, {}, {}});
        EXPECT_EQ(waitForStarts(1), (std::vector<Start>{{"mpv", mpvArguments(socket, kFirst)}}));
    }
    ASSERT_TRUE(isPrivateFolder(path(usual + "-1")));
    const SocketHolder mpv(socket, SocketHolder::Way::Answers);
    ASSERT_TRUE(mpv.isListening());
    PlayerSession next;
    next.play({1, "Basalt Rock", kNext, {}, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpv.told().endsWith('\n'); }, 5000));
    QTest::qWait(int(std::chrono::milliseconds(MpvSwitch::kAnswerTime).count()));
    EXPECT_EQ(startsAfterAWhile().size(), 1u);
}

} // namespace
