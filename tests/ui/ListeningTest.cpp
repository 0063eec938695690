// SPDX-License-Identifier: GPL-3.0-or-later
// Listening in the launcher's window: the station playing is marked in the
// grid, and stopped from it; the desktop's media controls show it and steer
// it. mpv is a stand-in that speaks its control socket's JSON (FakeMpv),
// which takes every station; the desktop is a session bus of the test's own.
#include "mpris/MprisService.h"
#include "support/linux/FakeMpv.h"
#include "support/linux/LauncherFixture.h"
#include "support/linux/SessionBus.h"
#include "support/linux/WindowStart.h"
#include "ui/MainWindow.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelmor;

namespace {

// The longest a wait may last for an answer that crosses a socket, the bus or another process.
// QTest::qWaitFor returns as soon as its condition holds, so a passing run doesn't spend these
// five seconds.
constexpr int kPatienceMs = 5'000;
// Used in two ways: as the interface of the method calls, and as the first argument of
// Properties.Get and Set, which names the interface that owns the property.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

class ListeningTest : public LauncherFixture
{
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        // Saved before the first change below, so that TearDown can put the values back for the
        // tests that follow in this process.
        for (const char* name : {"PATH", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            saved_.emplace_back(name, qgetenv(name));
        // mpv is the player, found on PATH; it is never started here, as the
        // stand-in on its socket takes each station.
        QDir().mkpath(QString::fromStdString(work.path("bin")));
        // The script leaves a trace if it is ever run: $0 is its own path, so bin/mpv would write
        // bin/mpv.log. The first test ends by checking that this file isn't there.
        const std::string standIn =
            work.write("bin/mpv", "#!/bin/sh\necho started >> \"$0.log\"\n");
        QFile::setPermissions(QString::fromStdString(standIn),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // PATH holds this one folder and nothing else, so an mpv installed on the machine can't be
        // found in place of the script.
        qputenv("PATH", QFile::encodeName(QString::fromStdString(work.path("bin"))));
        // Cleared so that a player chosen in the caller's environment doesn't replace mpv. The
        // last test sets it on purpose, after this has run.
        qunsetenv("QUELMOR_PLAYER");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(work.path("config"))));
        for (const char* folder : {"runtime", "runtime/quelmor"}) {
            QDir().mkpath(QString::fromStdString(work.path(folder)));
            QFile::setPermissions(QString::fromStdString(work.path(folder)),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(work.path("runtime"))));
        startMpv();

        // The tests name stations by their place in this list: 0 is Aurora, 1 Basalt, 2 Cobalt.
        publish({{"Aurora", "http://radio.example/aurora", Qt::red},
                 // No stream ("" in the control file): Next and Previous pass it by.
                 {"Basalt", "\"\"", Qt::green},
                 {"Cobalt", "http://radio.example/cobalt", Qt::blue}});
        writeServerSettings(3, 1, "Listening");
    }

    void TearDown() override
    {
        window.reset();
        mpv.reset();
        for (const auto& [name, value] : saved_)
            qputenv(name, value);
        LauncherFixture::TearDown();
    }

    // mpv, running and listening on its socket: again after a stop ended it.
    void startMpv()
    {
        // The one before goes first: its socket's name is the new one's.
        mpv.reset();
        mpv = std::make_unique<FakeMpv>(work.path("runtime/quelmor/mpv.sock"));
        ASSERT_TRUE(mpv->isListening());
    }

    // Waits until the window is active, because the tests send it keys and open a menu over it.
    void start()
    {
        window = std::make_unique<MainWindow>(locations());
        ASSERT_TRUE(runStart(*window));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    StationView& view() const { return *window->findChild<StationView*>(); }
    StationModel& model() const { return *view().stationModel(); }

    // The click goes to the native window, so Qt finds the widget under it as it would for a real
    // mouse. The cell is in viewport coordinates and has to be mapped: a cell at (200, 0) is
    // clicked at (250, 30) in the viewport, plus the viewport's offset in the window. The cell
    // must be scrolled into view.
    void click(std::size_t station)
    {
        const QRect cell = view().visualRect(model().indexOf(station));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          view().viewport()->mapTo(window.get(), cell.topLeft() + QPoint(50, 30)));
    }

    // The stream mpv was told to play last.
    QString loaded() const
    {
        // Each recorded command is a list with its name at 0, so the address of a loadfile is at
        // 1. Switches add further loads, and only the last one counts; with none yet the result is
        // an empty string.
        const auto loads = mpv->commandsNamed(QStringLiteral("loadfile"));
        return loads.empty() ? QString() : loads.back().at(1).toString();
    }

    bool playingIs(std::optional<std::size_t> station) const
    {
        // Every row is checked, so a mark left behind on the old station fails as surely as one
        // missing on the new. An empty optional equals no index, so nullopt asks for no marked row
        // at all; 2 asks for false, false, true.
        for (std::size_t i = 0; i < model().stations().size(); ++i)
            if (model().data(model().indexOf(i), StationModel::PlayingRole).toBool() !=
                (station == i))
                return false;
        return model().playing() == station;
    }

    bool waitForPlaying(std::optional<std::size_t> station)
    {
        // qWaitFor runs the event loop between checks, which is what lets the window handle its
        // sockets and signals meanwhile. It gives false when time runs out.
        return QTest::qWaitFor([&] { return playingIs(station); }, kPatienceMs);
    }

    bool mpvWasToldToStop() const
    {
        return QTest::qWaitFor([&] { return !mpv->commandsNamed(QStringLiteral("stop")).empty(); },
                               kPatienceMs);
    }

    // Declared before the window, so that it is destroyed after it even where TearDown doesn't get
    // to reset them.
    std::unique_ptr<FakeMpv> mpv;
    std::unique_ptr<MainWindow> window;

private:
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(ListeningTest, TheMarkFollowsPlaySwitchStopAndFailure)
{
    start();
    EXPECT_TRUE(playingIs(std::nullopt));

    click(0);
    ASSERT_TRUE(waitForPlaying(0));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/aurora"); }));
    mpv->sound();

    // A switch moves the mark.
    click(2);
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/cobalt"); }));
    mpv->sound();

    // Esc stops it: mpv is told, and the mark goes.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitForPlaying(std::nullopt));
    EXPECT_TRUE(mpvWasToldToStop());

    // Stop in a logo's menu, too.
    startMpv();
    click(0);
    ASSERT_TRUE(waitForPlaying(0));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/aurora"); }));
    // The menu is opened over Cobalt while Aurora plays: Stop ends what is playing, whichever logo
    // the menu belongs to.
    const QPoint local = view().visualRect(model().indexOf(2)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, view().viewport()->mapToGlobal(local));
    QCoreApplication::sendEvent(view().viewport(), &event);
    // sendEvent returns only when the event is handled, so the menu has to be shown without
    // blocking for the test to get hold of it here.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Stop is found by its place, second in the menu; an action added above it would shift this
    // index. Triggering an action from code doesn't close the menu, so that is done by hand.
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_TRUE(waitForPlaying(std::nullopt));
    EXPECT_TRUE(mpvWasToldToStop());

    // A stream that fails: the mark goes, and the user is told why.
    startMpv();
    click(2);
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/cobalt"); }));
    // Two accounts of the failure are given: mpv's general error and a line of its log. The
    // message expected below takes the 404 from the log line, as it tells the user more than
    // "loading failed".
    mpv->endFile(QStringLiteral("error"), QStringLiteral("loading failed"),
                 {QStringLiteral("http: HTTP error 404 Not Found")});
    EXPECT_TRUE(waitForPlaying(std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, kPatienceMs));
    EXPECT_EQ(boxes.shown().back().text,
              QStringLiteral("\u201cCobalt\u201d could not be played with mpv: the stream "
                             "answered HTTP 404."));
    EXPECT_EQ(boxes.shown().back().icon, int(QMessageBox::Warning));
    // Exactly one box so far: the two stops before this brought up none.
    EXPECT_EQ(boxes.shown().size(), 1u);

    // mpv closed by the user: the mark goes, and nothing is said.
    click(0);
    ASSERT_TRUE(waitForPlaying(0));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/aurora"); }));
    // Its answer read: the switch's own connection has gone, the link's stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpv->clients() == 1; }));
    mpv->sound();
    mpv->quit();
    EXPECT_TRUE(waitForPlaying(std::nullopt));
    // That nothing appears can't be waited for as a condition, so a late box gets a fixed time to
    // show. The count then still stands at the one from the 404.
    QTest::qWait(200);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(work.path("bin/mpv.log"))))
        << "mpv was started, where the one running should have taken every station";
}

// Adds a private session bus, with the test as the desktop on one end and the launcher on the
// other. The real desktop's media controls take no part.
class ListeningOnTheDesktop : public ListeningTest
{
protected:
    void SetUp() override
    {
        ListeningTest::SetUp();
        ASSERT_TRUE(bus.isRunning()) << bus.error().toStdString();
        // A named connection of the test's own. QDBusConnection::sessionBus() is shared by the
        // whole process, and would mix the desktop's side with the launcher's.
        desktop = QDBusConnection::connectToBus(bus.address(), QStringLiteral("desktop"));
        ASSERT_TRUE(desktop.isConnected());
        // Must be set before start(), so that the launcher finds this bus and not the user's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    }

    void TearDown() override
    {
        // The window is destroyed here, while the bus connections are still open. Qt keeps named
        // connections for the life of the process, so they are dropped by name afterwards; the
        // next test would otherwise get one to a bus that is gone.
        ListeningTest::TearDown();
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("quelmor-desktop"));
    }

    bool served() const
    {
        // The bus daemon answers this, not the launcher, so it may block without holding up the
        // window.
        return desktop.interface()->isServiceRegistered(MprisService::kServiceName).value();
    }

    QDBusMessage call(const QString& interface, const QString& method)
    {
        // The launcher runs on this same thread, so a plain blocking call would stop the event
        // loop it needs in order to answer.
        return callAndWait(desktop, QDBusMessage::createMethodCall(MprisService::kServiceName,
                                                                   MprisService::kObjectPath,
                                                                   interface, method));
    }

    QVariant property(const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            MprisService::kServiceName, MprisService::kObjectPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({kPlayer, name});
        const QDBusMessage reply = callAndWait(desktop, get);
        // Get wraps its value in a D-Bus variant, which is taken off here. A reply without one
        // gives an invalid QVariant, which reads as an empty string, false or 0, so a polling test
        // simply tries again.
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    }

    QString status() { return property(QStringLiteral("PlaybackStatus")).toString(); }
    QString title()
    {
        // A map arrives still marshalled, as a QDBusArgument; qdbus_cast unpacks it, where toMap()
        // would give an empty map.
        return qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")))
            .value(QStringLiteral("xesam:title"))
            .toString();
    }

    // Declared before the connection, so that the bus outlives it.
    SessionBus bus;
    QDBusConnection desktop{QString()};
};

TEST_F(ListeningOnTheDesktop, TheMediaControlsShowAndSteerTheStation)
{
    start();
    // Nothing played yet: no player on the bus.
    EXPECT_FALSE(served());
    click(0);
    ASSERT_TRUE(waitForPlaying(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return served(); }, kPatienceMs));
    // Being on the bus isn't enough for the steps below: pausing needs the control channel to mpv,
    // which may be ready later than the name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return property(QStringLiteral("CanPause")).toBool(); },
                                kPatienceMs));
    mpv->sound();
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    EXPECT_EQ(title(), QStringLiteral("Aurora"));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(property(QStringLiteral("Metadata")));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("http://radio.example/aurora"));
    EXPECT_EQ(
        metadata.value(QStringLiteral("mpris:artUrl")).toString(),
        QUrl::fromLocalFile(QString::fromStdString(logoPath(model().stations()[0].logoDigest)))
            .toString());

    // Next passes Basalt by, which has no stream, to Cobalt; and round.
    EXPECT_EQ(call(kPlayer, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/cobalt"); }));
    EXPECT_EQ(title(), QStringLiteral("Cobalt"));
    // From Cobalt, the last station, Next comes round to Aurora; Previous then goes back round the
    // other way to Cobalt. The indexes run 0, 2, 0, 2, with 1 passed by in both directions.
    call(kPlayer, QStringLiteral("Next"));
    ASSERT_TRUE(waitForPlaying(0));
    call(kPlayer, QStringLiteral("Previous"));
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/cobalt"); }));
    mpv->sound();

    // Pause and play again, through mpv; the mark stays on a paused station.
    call(kPlayer, QStringLiteral("PlayPause"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QStringLiteral("Paused"); }, kPatienceMs));
    EXPECT_TRUE(mpv->paused());
    EXPECT_TRUE(playingIs(2));
    EXPECT_EQ(model().data(model().indexOf(2), Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Paused"));
    call(kPlayer, QStringLiteral("Play"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status() == QStringLiteral("Playing"); }, kPatienceMs));
    EXPECT_FALSE(mpv->paused());

    // The volume goes to mpv.
    QDBusMessage set = QDBusMessage::createMethodCall(
        MprisService::kServiceName, MprisService::kObjectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Volume runs from 0 to 1 on the bus and from 0 to 100 in mpv, so 0.3 becomes 30. The exact
    // comparisons hold, as 0.3 * 100 and 30.0 / 100 both round to the expected double. Set takes a
    // variant, hence the QDBusVariant around the number.
    set.setArguments({kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.3))});
    callAndWait(desktop, set);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpv->volume() == 30.0; }, kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return property(QStringLiteral("Volume")).toDouble() == 0.3; }, kPatienceMs));

    // Stop, and Play plays the same station again.
    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_TRUE(waitForPlaying(std::nullopt));
    EXPECT_TRUE(mpvWasToldToStop());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status() == QStringLiteral("Stopped"); }, kPatienceMs));
    // The title outlives the stop, so the desktop can still show which station Play would bring
    // back.
    EXPECT_EQ(title(), QStringLiteral("Cobalt"));
    startMpv();
    call(kPlayer, QStringLiteral("Play"));
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return loaded() == QStringLiteral("http://radio.example/cobalt"); }));

    // Raise brings the window forward.
    QWidget other;
    // Takes the focus away first; with the window already active, the check after Raise would
    // prove nothing.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Raise"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

// A player without a control channel takes only Stop, Next and Previous.
TEST_F(ListeningOnTheDesktop, APlayerWithoutAChannelTakesStopNextAndPrevious)
{
    const std::string log = work.path("quiet.log");
    // The script notes the address it was given and then loops, as a player that exits would no
    // longer count as playing. The log's path is in single quotes for the shell.
    const std::string player = work.write("recording-player", "#!/bin/sh\necho \"$1\" >> '" + log +
                                                                  "'\nwhile :; do sleep 1; done\n");
    QFile::setPermissions(QString::fromStdString(player),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set after SetUp has cleared it and before the window is made.
    qputenv("QUELMOR_PLAYER", QFile::encodeName(QString::fromStdString(player)));
    start();
    click(2);
    ASSERT_TRUE(waitForPlaying(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return served(); }, kPatienceMs));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    EXPECT_FALSE(property(QStringLiteral("CanPause")).toBool());
    EXPECT_FALSE(property(QStringLiteral("CanPlay")).toBool());
    EXPECT_TRUE(property(QStringLiteral("CanGoNext")).toBool());
    // Pause has no effect here, so there is no change to wait for; after a short while the status
    // must still be the same.
    call(kPlayer, QStringLiteral("Pause"));
    QTest::qWait(200);
    EXPECT_EQ(status(), QStringLiteral("Playing"));

    call(kPlayer, QStringLiteral("Next"));
    ASSERT_TRUE(waitForPlaying(0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // One line for each start, in order: a player that can't be told to switch is started
            // again with the new address. Next from Cobalt comes round to Aurora.
            return readFile(log) == "http://radio.example/cobalt\nhttp://radio.example/aurora\n";
        },
        kPatienceMs))
        << readFile(log);
    call(kPlayer, QStringLiteral("Stop"));
    EXPECT_TRUE(waitForPlaying(std::nullopt));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return status() == QStringLiteral("Stopped"); }, kPatienceMs));
    // Play does nothing for it: the station stays stopped.
    call(kPlayer, QStringLiteral("Play"));
    QTest::qWait(300);
    EXPECT_TRUE(playingIs(std::nullopt));
    EXPECT_TRUE(mpv->commandsNamed(QStringLiteral("loadfile")).empty());
}

} // namespace
