#include "ui/MainWindow.h"

#include "core/Termination.h"
#include "digest/Md5.h"
#include "support/LauncherFixture.h"
#include "support/WindowStart.h"
#include "ui/LogoGrid.h"
#include "ui/LogoWidget.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>

using namespace quelmor;

namespace {

class MainWindowTest : public LauncherFixture
{
protected:
    std::size_t requestsFor(const std::string& path) const
    {
        return std::size_t(std::count(server.requests().begin(), server.requests().end(), path));
    }
};

} // namespace

TEST_F(MainWindowTest, StartsWithTheDesignedWindow)
{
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
        QTimer::singleShot(0, &window, [&] {
            shownWhileStalled = QTest::qWaitFor(
                [&] { return !painted.texts.empty() && painted.texts.back() == "Fetching Beta"; },
                2000);
            Termination::instance().request(); // ends the stalled transfer
        });
    };
    ASSERT_TRUE(runProgram(window));
    EXPECT_TRUE(shownWhileStalled);
    EXPECT_EQ(painted.texts.back(), "Update Complete");
}

namespace {

// The status label's last painted text at the moment the first logo is
// placed, or a message box shows.
class TextWhenShown : public QObject
{
public:
    TextWhenShown(const PaintedTexts& painted, QObject& grid) : painted_(painted)
    {
        grid.installEventFilter(this);
        qApp->installEventFilter(this);
    }
    std::optional<std::string> atFirstLogo, atMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const std::string last = painted_.texts.empty() ? "" : painted_.texts.back();
        if (event->type() == QEvent::ChildAdded && !atFirstLogo && qobject_cast<LogoGrid*>(watched))
            atFirstLogo = last;
        if (event->type() == QEvent::Show && !atMessage && qobject_cast<QMessageBox*>(watched))
            atMessage = last;
        return false;
    }

private:
    const PaintedTexts& painted_;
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
        TextWhenShown shown(painted, *window.findChild<LogoGrid*>());
        ASSERT_TRUE(runStart(window));
        EXPECT_EQ(shown.atFirstLogo, "Update Complete");
    }
    server.put("/quelmor.dig", "not a digest text");
    MainWindow window(locations());
    PaintedTexts painted(statusLabelOf(window));
    TextWhenShown shown(painted, *window.findChild<LogoGrid*>());
    ASSERT_TRUE(runProgram(window));
    EXPECT_EQ(shown.atMessage, "Fetching updates");
    EXPECT_EQ(painted.texts.back(), "Update Complete");
}

TEST_F(MainWindowTest, FailedUpdateShowsTheMessageBuildsTheGridAndEnds)
{
    const std::string control = publish({{"A", "ua", Qt::red}});
    server.put("/quelmor.dig", digestTextOf(control).substr(0, 31));
    writeServerSettings(1, 3, "After failure");
    MainWindow window(locations());
    PaintedTexts painted(statusLabelOf(window));
    ASSERT_TRUE(runProgram(window));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("ui_tests"));
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Unable to get control file from server. Please try again in a few "
                             "minutes."));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::NoIcon));
    EXPECT_TRUE(terminateRequested());
    // "Update Complete" comes after the message, and the caption after that.
    EXPECT_EQ(painted.texts.back(), "Update Complete");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("After failure"));
    EXPECT_TRUE(window.stations().empty());
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);
}

TEST_F(MainWindowTest, SettingsErrorIsShownAndTheWindowStays)
{
    writeSettings("a\nb\nc\n");
    MainWindow window(locations());
    QTimer closer;
    closer.setSingleShot(true);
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
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Initializing"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quelmor 0.0.1"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MainWindowTest, ShowingTheWindowAgainNeverStartsASecondUpdate)
{
    const std::string control = publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(1, 2, "");
    MainWindow window(locations());
    // While the control file is on its way, the window is hidden and shown
    // again, as minimising and restoring it does.
    server.put("/quelmor.ctl", {200, "OK", "", "", true});
    server.onRequest = [&](const std::string& path) {
        if (path != "/quelmor.ctl")
            return;
        QTimer::singleShot(20, &window, [&] {
            window.hide();
            window.show();
            QTimer::singleShot(100, &window, [&] {
                server.onRequest = nullptr;
                server.put("/quelmor.ctl", control);
                Termination::instance().request(); // abandons the held transfer
            });
        });
    };
    ASSERT_TRUE(runProgram(window));
    EXPECT_EQ(requestsFor("/quelmor.dig"), 1u);
    EXPECT_EQ(requestsFor("/quelmor.ctl"), 1u);
    ASSERT_EQ(boxes.shown().size(), 0u); // the failure message closed by itself
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));

    // A start that failed is not made again either.
    writeSettings("a\nb\n");
    Termination::instance().reset();
    MainWindow failing(locations());
    ASSERT_TRUE(runStart(failing));
    EXPECT_EQ(failing.phase(), MainWindow::Phase::StartFailed);
    failing.hide();
    failing.show();
    QTest::qWait(100);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(MainWindowTest, ClosingTheWindowDuringATransferAbandonsTheUpdate)
{
    const std::string control = publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    server.put("/quelmor.dig", digestTextOf(control));
    server.put("/quelmor.ctl", {200, "OK", "", "", true}); // never answers
    writeServerSettings(1, 3, "");
    MainWindow window(locations());
    server.onRequest = [&](const std::string& path) {
        if (path == "/quelmor.ctl")
            QTimer::singleShot(50, &window, [&] { window.close(); });
    };
    ASSERT_TRUE(runProgram(window));
    EXPECT_TRUE(terminateRequested());
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
    // The failure message shown while ending closed by itself.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);
}

TEST_F(MainWindowTest, SuccessfulStartShowsTheGridAndRunsOn)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(2, 1, "Ready");
    MainWindow window(locations());
    QTimer::singleShot(3000, &window, [&] { window.close(); });
    ASSERT_TRUE(runProgram(window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ready"));
    EXPECT_EQ(window.size(), QSize(394, 71));
    EXPECT_EQ(window.stations().size(), 2u);
    EXPECT_EQ(window.findChild<LogoGrid*>()->logos().size(), 2);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainWindowTest, DoubleClickOnALogoStartsOnePlayerOnItsStream)
{
    const std::string url = "http://radio.example/b?x=1&y=2";
    publish({{"A", "http://radio.example/a", Qt::red}, {"B", url, Qt::green}});
    writeServerSettings(1, 2, "");
    const auto recorded = work.path("player.log");
    const auto player =
        work.write("player.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + recorded + "'\n");
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));

    MainWindow window(locations());
    QObject::connect(&window, &MainWindow::phaseChanged, [&](MainWindow::Phase phase) {
        if (phase != MainWindow::Phase::Ready)
            return;
        QTimer::singleShot(0, &window, [&] {
            const auto logos = window.findChild<LogoGrid*>()->logos();
            const auto second = std::find_if(logos.begin(), logos.end(), [](LogoWidget* logo) {
                return logo->station().name == "B";
            });
            if (second != logos.end() && QTest::qWaitForWindowExposed(&window)) {
                QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                                   (*second)->mapTo(&window, QPoint(20, 20)));
                if (QTest::qWaitFor([&] { return std::filesystem::exists(recorded); }, 5000))
                    QTest::qWait(200); // a second start would show by now
            }
            window.close();
        });
    });
    ASSERT_TRUE(runProgram(window));
    qunsetenv("QUELMOR_PLAYER");
    EXPECT_EQ(readFile(recorded), url + "\n");
}
