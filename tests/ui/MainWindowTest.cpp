// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "digest/Md5.h"
#include "support/linux/LauncherFixture.h"
#include "support/linux/WindowStart.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using namespace quelmor;

namespace {

// What is written to the standard error while this lives goes to a file.
class StandardError
{
public:
    // The copy of the old descriptor in saved_ is taken by the member initialiser before this body
    // runs, so it still refers to the real standard error.
    explicit StandardError(std::string file) : file_(std::move(file))
    {
        // Anything still buffered belongs to the old destination and has to leave before
        // descriptor 2 is switched.
        std::fflush(stderr);
        // O_CLOEXEC covers this descriptor alone: dup2 makes descriptor 2 without that flag, so a
        // program started meanwhile inherits the redirected standard error. The first descriptor
        // can then be closed, as descriptor 2 keeps the file open.
        const int capture = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(capture, STDERR_FILENO);
        ::close(capture);
    }
    ~StandardError() { restore(); }
    StandardError(const StandardError&) = delete;
    StandardError& operator=(const StandardError&) = delete;

    // What was written, the standard error given back.
    std::string text()
    {
        // Restoring first flushes the last output into the file before it is read. A second call
        // finds saved_ at -1, skips the restoring and reads the same file again, which the player
        // test relies on when it prints a failure.
        restore();
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    // Runs from text() and from the destructor; the exchange below leaves -1 behind, so the saved
    // descriptor is put back and closed once.
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(std::exchange(saved_, -1));
    }

    std::string file_;
    // Duplicate of the original standard error while the capture lasts, -1 once it is given back.
    // Close-on-exec keeps it out of programs started in between.
    int saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
};

class MainWindowTest : public LauncherFixture
{
protected:
    // Counts exact matches of the path, so a repeated transfer shows as 2. The two iterators come
    // from separate calls of requests(), which therefore has to return a reference to one
    // container.
    std::size_t requestsFor(const std::string& path) const
    {
        return std::size_t(std::count(server.requests().begin(), server.requests().end(), path));
    }
};

} // namespace

TEST_F(MainWindowTest, StartsWithTheDesignedWindow)
{
    // No settings are written and the window is not shown: these values come from the constructor
    // alone.
    MainWindow window(locations());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quelmor 0.0.1"));
    EXPECT_EQ(window.size(), QSize(203, 33));
    EXPECT_EQ(window.pos(), QPoint(266, 199));
    const QLabel& label = statusLabelOf(window);
    EXPECT_EQ(label.text(), QStringLiteral("Initializing"));
    EXPECT_EQ(label.geometry(), QRect(8, 8, 185, 17));
    // Station names such as "<b>Rock</b>" reach the label: they must not be read as markup.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    EXPECT_EQ(window.phase(), MainWindow::Phase::Starting);
}

TEST_F(MainWindowTest, TheUpdateStartsOnlyOnceTheWindowIsOnScreen)
{
    publish({{"A", "ua", Qt::red}});
    writeServerSettings(1, 1, "");
    MainWindow window(locations());
    // Gives anything the constructor might have queued a chance to run, so the empty request list
    // shows that construction alone does not begin the update.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().empty());
    ASSERT_TRUE(runStart(window));
    EXPECT_EQ(requestsFor("/quelmor.dig"), 1u);
}

// Status texts come at the display's pace, but the step under way is on
// screen while it lasts: here a logo's transfer that stalls.
TEST_F(MainWindowTest, TheStepUnderWayIsOnScreenWhileATransferStalls)
{
    publish({{"Alpha", "ua", Qt::red}, {"Beta", "ub", Qt::green}});
    const std::string betaLogo = "/logos/" + digestTextOf(jpeg(Qt::green)) + ".jpg";
    server.put(betaLogo, {200, "OK", "", "", true}); // accepted, never answered
    writeServerSettings(1, 2, "");
    MainWindow window(locations());
    PaintedTexts painted(statusLabelOf(window));
    bool shownWhileStalled = false;
    server.onRequest = [&](const std::string& path) {
        if (path != betaLogo)
            return;
        // The wait runs its own event loop, so the zero timer puts it off until the server's
        // callback has returned. If the text does not appear within 2000 ms, the flag stays false
        // and the window is closed all the same, so the run can end.
        QTimer::singleShot(0, &window, [&] {
            shownWhileStalled = QTest::qWaitFor(
                [&] { return !painted.texts.empty() && painted.texts.back() == "Fetching Beta"; },
                2000);
            window.close(); // ends the stalled transfer with the program
        });
    };
    ASSERT_TRUE(runProgram(window));
    EXPECT_TRUE(shownWhileStalled);
    EXPECT_EQ(painted.texts.back(), "Fetching Beta");
}

namespace {

// The status label's last painted text at the moment the first logo is
// painted, or a message box shows.
class TextWhenShown : public QObject
{
public:
    TextWhenShown(const PaintedTexts& painted, StationView& view) : painted_(painted), view_(view)
    {
        // The viewport exists already, but a message box is created later and unknown here, so the
        // application is watched as well. A viewport paint then passes this filter twice; the
        // check on atFirstLogo keeps the first.
        view.viewport()->installEventFilter(this);
        qApp->installEventFilter(this);
    }
    // Empty until the moment comes. An empty optional is unequal to any text, so a test comparing
    // them also fails when no logo was painted or no box shown.
    std::optional<std::string> atFirstLogo, atMessage;

protected:
    // Qt calls a filter before the watched object handles the event, so the text recorded is the
    // one painted before the logo or the box appears.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const std::string last = painted_.texts.empty() ? "" : painted_.texts.back();
        // A paint of the viewport counts once the model has rows; earlier paints show an empty
        // grid and are passed over.
        if (event->type() == QEvent::Paint && !atFirstLogo && watched == view_.viewport() &&
            view_.model() && view_.model()->rowCount() > 0)
            atFirstLogo = last;
        if (event->type() == QEvent::Show && !atMessage && qobject_cast<QMessageBox*>(watched))
            atMessage = last;
        return false;
    }

private:
    // Both are borrowed: the window and the painted texts must be declared before this object, so
    // that they outlive it.
    const PaintedTexts& painted_;
    StationView& view_;
};

} // namespace

// The last text of a step is never lost to the pace: "Update Complete" is on
// screen before the first logo is placed, and the step that failed before the
// failure message shows.
TEST_F(MainWindowTest, TheLastTextIsPaintedBeforeTheGridOrTheMessage)
{
    publish({{"Alpha", "ua", Qt::red}, {"Beta", "ub", Qt::green}});
    writeServerSettings(1, 2, "");
    {
        MainWindow window(locations());
        PaintedTexts painted(statusLabelOf(window));
        TextWhenShown shown(painted, *window.findChild<StationView*>());
        ASSERT_TRUE(runStart(window));
        EXPECT_EQ(shown.atFirstLogo, "Update Complete");
    }
    // These 17 characters are no digest, so the second run fails while fetching updates, and the
    // box opens with that step's text still on the label.
    server.put("/quelmor.dig", "not a digest text");
    MainWindow window(locations());
    PaintedTexts painted(statusLabelOf(window));
    TextWhenShown shown(painted, *window.findChild<StationView*>());
    ASSERT_TRUE(runProgram(window));
    EXPECT_EQ(shown.atMessage, "Fetching updates");
    EXPECT_EQ(painted.texts.back(), "Update Complete");
}

TEST_F(MainWindowTest, FailedUpdateShowsTheMessageBuildsTheGridAndEnds)
{
    const std::string control = publish({{"A", "ua", Qt::red}});
    // One character short of a digest, which gives the numbers 31 and 32 in the cause below.
    server.put("/quelmor.dig", digestTextOf(control).substr(0, 31));
    writeServerSettings(1, 3, "After failure");
    MainWindow window(locations());
    PaintedTexts painted(statusLabelOf(window));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(runProgram(window));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.shown().size(), 1u);
    // What went wrong is behind "Show Details...", and in the log.
    const std::string cause =
        server.url("/quelmor.dig") + ": no digest text: the response holds 31 characters, not 32";
    EXPECT_EQ(boxes.shown()[0].details.toStdString(), cause);
    // The platform may add lines of its own.
    EXPECT_NE(log.find("quelmor: " + cause + "\n"), std::string::npos) << log;
    // First and last occurrence coincide, so the log holds the prefix once: the failure is logged
    // a single time.
    EXPECT_EQ(log.find("quelmor: "), log.rfind("quelmor: ")) << log;
    EXPECT_TRUE(boxes.shown()[0].transient);
    EXPECT_EQ(window.exitStatus(), 1);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("ui_tests"));
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Unable to get control file from server. Please try again in a few "
                             "minutes."));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::NoIcon));
    // "Update Complete" comes after the message, and the caption after that.
    EXPECT_EQ(painted.texts.back(), "Update Complete");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("After failure"));
    EXPECT_TRUE(window.stations().empty());
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);
}

TEST_F(MainWindowTest, SettingsErrorIsShownAndTheWindowStays)
{
    // Three lines have the indexes 0 to 2, so reading a fourth asks for index 3, the number in the
    // message.
    writeSettings("a\nb\nc\n");
    MainWindow window(locations());
    QTimer closer;
    closer.setSingleShot(true);
    // After this failed start the window stays open, so the test has to close it. The single-shot
    // timer rearms itself every 20 ms until the phase is StartFailed; closing earlier could end
    // the run before the error was shown.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window.phase() != MainWindow::Phase::StartFailed)
            closer.start(20);
        else
            window.close();
    });
    closer.start(20);
    ASSERT_TRUE(runProgram(window));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::Critical));
    EXPECT_TRUE(boxes.shown()[0].details.contains(QStringLiteral("it has 3 lines")))
        << boxes.shown()[0].details.toStdString();
    EXPECT_TRUE(boxes.shown()[0].transient);
    EXPECT_EQ(window.exitStatus(), 1);
    // The failure comes before the update: label and caption keep their first values and the
    // server gets no request.
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Initializing"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quelmor 0.0.1"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MainWindowTest, ShowingTheWindowAgainNeverStartsASecondUpdate)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(1, 2, "");
    MainWindow window(locations());
    // While the digest text is on its way, the window is hidden and shown
    // again, as minimising and restoring it does.
    server.onRequest = [&](const std::string& path) {
        if (path != "/quelmor.dig")
            return;
        // A second show event arrives in the middle of the update; if it began another, the digest
        // would be counted twice below.
        window.hide();
        window.show();
    };
    ASSERT_TRUE(runStart(window));
    server.onRequest = nullptr;
    window.hide();
    window.show();
    QTest::qWait(100);
    EXPECT_EQ(requestsFor("/quelmor.dig"), 1u);
    EXPECT_EQ(requestsFor("/quelmor.ctl"), 1u);
    EXPECT_EQ(boxes.shown().size(), 0u);
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);

    // A start that failed is not made again either.
    writeSettings("a\nb\n");
    MainWindow failing(locations());
    ASSERT_TRUE(runStart(failing));
    EXPECT_EQ(failing.phase(), MainWindow::Phase::StartFailed);
    failing.hide();
    failing.show();
    QTest::qWait(100);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

namespace {

struct ClosePhase
{
    const char* name;
    MainWindow::Phase phase;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of ClosePhase;
// without it a failing case would print the struct's bytes.
void PrintTo(const ClosePhase& phase, std::ostream* out)
{
    *out << phase.name;
}

class ClosingTheWindow : public MainWindowTest, public ::testing::WithParamInterface<ClosePhase>
{};

} // namespace

// Closing the window ends the program at once in every phase of the start:
// whatever is under way stops, no later transfer starts and no message box
// opens.
TEST_P(ClosingTheWindow, EndsTheProgramAtOnce)
{
    const MainWindow::Phase when = GetParam().phase;
    std::vector<TestStation> stations;
    for (int i = 0; i < 400; ++i)
        stations.push_back({"S" + std::to_string(i), "u", QColor::fromHsv(i % 360, 200, i % 256)});
    publish(stations);
    writeServerSettings(4, 3, "Closing");
    // The second logo never comes when the window is to close while the
    // update waits for it.
    const std::string heldLogo = "/logos/" + digestTextOf(jpeg(stations[1].colour)) + ".jpg";
    if (when == MainWindow::Phase::Updating) {
        server.put(heldLogo, {200, "OK", "", "", true});
    } else if (when == MainWindow::Phase::StartFailed) {
        writeSettings("a\nb\nc\n");
    } else if (when != MainWindow::Phase::Starting) {
        // The logos are in the cache already, so the start is quick.
        MainWindow earlier(locations());
        ASSERT_TRUE(runStart(earlier));
        ASSERT_EQ(earlier.phase(), MainWindow::Phase::Ready);
    }
    MainWindow window(locations());
    QElapsedTimer sinceClose;
    std::optional<MainWindow::Phase> closedIn;
    std::size_t requestsAtClose = 0;
    // The phase and the request count are taken before closing, as the baseline for the checks
    // after the run. Further calls do nothing, so a second timer cannot move it.
    const auto close = [&] {
        if (closedIn)
            return;
        closedIn = window.phase();
        requestsAtClose = server.requests().size();
        sinceClose.start();
        window.close();
    };
    // Updating is left out here because its close waits for the held logo. The zero timer lets the
    // code that signalled the phase finish before the window closes.
    QObject::connect(&window, &MainWindow::phaseChanged, [&](MainWindow::Phase phase) {
        if (phase == when && when != MainWindow::Phase::Updating)
            QTimer::singleShot(0, &window, close);
    });
    // A new window is in Starting already, so there is no change to wait for and the close is
    // queued before the program runs.
    if (when == MainWindow::Phase::Starting)
        QTimer::singleShot(0, &window, close);
    if (when == MainWindow::Phase::Updating)
        server.onRequest = [&](const std::string& path) {
            // By 50 ms after the request the update is waiting for an answer that does not come,
            // so the close has to break off a transfer.
            if (path == heldLogo)
                QTimer::singleShot(50, &window, close);
        };
    ASSERT_TRUE(runProgram(window));
    // The timer is valid once close has run, so this rules out a program that ended by itself.
    ASSERT_TRUE(sinceClose.isValid());
    EXPECT_LT(sinceClose.elapsed(), 500);
    EXPECT_EQ(closedIn, when);
    QTest::qWait(100);
    EXPECT_EQ(server.requests().size(), requestsAtClose);
    const std::size_t boxesExpected = when == MainWindow::Phase::StartFailed ? 1 : 0;
    EXPECT_EQ(boxes.shown().size(), boxesExpected);
}

// The last argument names each case after its phase, as in
// Phases/ClosingTheWindow.EndsTheProgramAtOnce/Updating. GoogleTest needs these names to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Phases, ClosingTheWindow,
                         ::testing::Values(ClosePhase{"Starting", MainWindow::Phase::Starting},
                                           ClosePhase{"Updating", MainWindow::Phase::Updating},
                                           ClosePhase{"LayingOut", MainWindow::Phase::LayingOut},
                                           ClosePhase{"Ready", MainWindow::Phase::Ready},
                                           ClosePhase{"StartFailed",
                                                      MainWindow::Phase::StartFailed}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, SuccessfulStartShowsTheGridAndRunsOn)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(2, 1, "Ready");
    MainWindow window(locations());
    QTimer::singleShot(3000, &window, [&] { window.close(); });
    ASSERT_TRUE(runProgram(window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ready"));
    // Larger than the 203 by 33 of a new window: it has been resized for the grid.
    EXPECT_EQ(window.size(), QSize(394, 71));
    EXPECT_EQ(window.stations().size(), 2u);
    const auto* model = window.findChild<StationView*>()->stationModel();
    EXPECT_TRUE(model->hasLogo(0) && model->hasLogo(1));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowTest, DoubleClickOnALogoStartsOnePlayerOnItsStream)
{
    const std::string url = "http://radio.example/b?x=1&y=2";
    publish({{"A", "http://radio.example/a", Qt::red}, {"B", url, Qt::green}});
    writeServerSettings(1, 2, "");
    const auto recorded = work.path("player.log");
    // The script appends each argument on a line of its own and then keeps running. One start with
    // the address as a single argument leaves exactly one line; a second start, or an address
    // split at its &, would change the file.
    const auto player = work.write("player.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + recorded +
                                                    "'\nwhile :; do sleep 1; done\n");
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));

    MainWindow window(locations());
    QObject::connect(&window, &MainWindow::phaseChanged, [&](MainWindow::Phase phase) {
        if (phase != MainWindow::Phase::Ready)
            return;
        QTimer::singleShot(0, &window, [&] {
            auto* view = window.findChild<StationView*>();
            // visualRect is in viewport coordinates, while the click is sent to the native window,
            // so the point, 20 pixels into the second logo, is mapped to the window first.
            const QRect second = view->visualRect(view->stationModel()->indexOf(1));
            if (QTest::qWaitForWindowExposed(&window)) {
                QTest::mouseDClick(
                    window.windowHandle(), Qt::LeftButton, {},
                    view->viewport()->mapTo(&window, second.topLeft() + QPoint(20, 20)));
                if (QTest::qWaitFor([&] { return std::filesystem::exists(recorded); }, 5000))
                    QTest::qWait(200); // a second start would show by now
            }
            // Reached whether or not the player started, so the run ends and the comparison below
            // reports the failure.
            window.close();
        });
    });
    ASSERT_TRUE(runProgram(window));
    qunsetenv("QUELMOR_PLAYER");
    EXPECT_EQ(readFile(recorded), url + "\n");
}

// A station that cannot be played says so over the window, naming the
// station, the player and the reason; the same line goes to standard error,
// where a control character of the station's name is shown escaped rather
// than acted on by the terminal.
TEST_F(MainWindowTest, APlayerThatCannotStartIsReportedOverTheWindow)
{
    // ESC ] 0 ; text BEL is the sequence that sets a terminal's title. The box must hold the name
    // unchanged, while the log must spell both control characters out as visible text.
    publish({{"Aurora\x1b]0;retitled\x07", "http://radio.example/a", Qt::red}});
    writeServerSettings(1, 1, "");
    qputenv("QUELMOR_PLAYER", "/no/such/player");
    StandardError standardError(work.path("stderr.txt"));
    MainWindow window(locations());
    ASSERT_TRUE(runStart(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* view = window.findChild<StationView*>();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      view->viewport()->mapTo(&window, QPoint(50, 30)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }, 5000));
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("\u201cAurora\x1b]0;retitled\x07\u201d could not be played with "
                             "/no/such/player: the program was not found."));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::Warning));
    EXPECT_NE(standardError.text().find(
                  "quelmor: \u201cAurora\\x1b]0;retitled\\x07\u201d could not be played with "
                  "/no/such/player: the program was not found.\n"),
              std::string::npos)
        << standardError.text();
}

TEST_F(MainWindowTest, CtrlQClosesTheWindow)
{
    publish({{"Aurora", "http://radio.example/a", Qt::red}});
    writeServerSettings(1, 1, "");
    MainWindow window(locations());
    QObject::connect(&window, &MainWindow::phaseChanged, [&](MainWindow::Phase phase) {
        if (phase == MainWindow::Phase::Ready)
            QTimer::singleShot(0, &window, [&] {
                if (QTest::qWaitForWindowActive(&window))
                    QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
            });
    });
    ASSERT_TRUE(runProgram(window, std::chrono::seconds(10)));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, WithoutASettingsFileTheDetailsSayWhereOneWasLookedFor)
{
    // No settings are written beforehand, which is the case under test.
    MainWindow window(locations());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(runProgram(window));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string details = boxes.shown()[0].details.toStdString();
    EXPECT_NE(details.find("no settings file: none at ./distribute.url"), std::string::npos)
        << details;
    EXPECT_NE(details.find("install the publisher's distribute.url as"), std::string::npos)
        << details;
    EXPECT_NE(log.find("quelmor: no settings file"), std::string::npos) << log;
    EXPECT_EQ(window.exitStatus(), 1);
}

TEST_F(MainWindowTest, AStartThatShowedItsGridEndsWithoutFailure)
{
    publish({{"Aurora", "http://radio.example/a", Qt::red}});
    writeServerSettings(1, 1, "");
    MainWindow window(locations());
    ASSERT_TRUE(runStart(window));
    window.close();
    EXPECT_EQ(window.exitStatus(), 0);
}

// A box keeps the window from taking clicks and keys while it is open, as a
// modal box does, and a click on the window brings the box to the front; its
// close is the one thing the window still takes (see the fault tests).
TEST_F(MainWindowTest, WhileABoxIsOpenTheWindowTakesNoInput)
{
    publish({{"Aurora", "http://radio.example/a", Qt::red}});
    writeServerSettings(1, 1, "");
    const auto recorded = work.path("player.log");
    const auto player = work.write("player.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + recorded +
                                                    "'\nwhile :; do sleep 1; done\n");
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    // The first click must fail, since its warning is the box this test needs.
    qputenv("QUELMOR_PLAYER", "/no/such/player");
    boxes.leaveOpen();
    MainWindow window(locations());
    ASSERT_TRUE(runStart(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint logo =
        window.findChild<StationView*>()->viewport()->mapTo(&window, QPoint(50, 30));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, logo);
    ASSERT_TRUE(QTest::qWaitFor([] { return !ModalBoxes::open().empty(); }, 5000));
    // QPointer turns null if the box is deleted, so the later checks can tell a vanished box from
    // an open one.
    const QPointer<QMessageBox> warning = ModalBoxes::open().front();

    // From here a click or a key that reached the logo would play it.
    qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, logo);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return warning && warning->isActiveWindow(); }, 2000));
    // Time for a player started by mistake to write its log.
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(recorded));
    ASSERT_TRUE(warning && warning->isVisible());
    EXPECT_EQ(ModalBoxes::open().size(), 1u);

    // The same click plays the logo once the box is closed, which shows that the earlier one was
    // held back by the box and did not merely miss.
    warning->done(QMessageBox::Ok);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, logo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(recorded); }, 5000));
    EXPECT_TRUE(window.isVisible());
}
