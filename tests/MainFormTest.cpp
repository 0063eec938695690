/*
 * Runs the main window against a test server, written settings and recorded message boxes, and
 * checks what a user would see. Apart from the check of the designed window, a test prepares the
 * settings, constructs TForm1 and hands it to runProgram, which shows it and blocks in the event
 * loop until the program ends. Whatever must happen meanwhile, such as closing the window or
 * clicking a logo, is therefore scheduled beforehand on a timer or a server callback. The
 * assertions then read the form, the boxes and the requests left behind.
 */
#include "MainForm.h"

#include "Controller.h"
#include "LauncherFixture.h"
#include "LogoImage.h"
#include "Md5.h"
#include "Termination.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

using namespace quelmor;

namespace {

class MainFormTest : public LauncherFixture
{
protected:
    // Runs the application's event loop with the window shown, as the program
    // does, until the program would end; false when it did not end in time.
    bool runProgram(TForm1& form, int timeoutMs = 15000)
    {
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // The flag is set before quitting because exec() returns for a timeout just as it does for
        // a normal end. The lambda refers to a local, but the watchdog is destroyed on the same
        // return and cannot fire later.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::quit();
        });
        watchdog.start(timeoutMs);
        form.show();
        QCoreApplication::exec();
        return !timedOut;
    }
};

} // namespace

TEST_F(MainFormTest, StartsWithTheDesignedWindow)
{
    // Constructed but not shown, and no events run: these are the values the form has before its
    // start begins.
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quelmor 0.0.1"));
    EXPECT_EQ(form.size(), QSize(203, 33));
    EXPECT_EQ(form.pos(), QPoint(266, 199));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Initializing"));
    EXPECT_EQ(form.Label1->geometry(), QRect(8, 8, 185, 17));
    // Station names such as "<b>Rock</b>" reach the label: they must not be read as markup.
    EXPECT_EQ(form.Label1->textFormat(), Qt::PlainText);
    EXPECT_TRUE(form.Label1->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 2);
    EXPECT_EQ(form.ActiveController, nullptr);
}

TEST_F(MainFormTest, FailedUpdateShowsTheMessageBuildsTheGridAndEnds)
{
    const std::string control = publish({{"A", "ua", Qt::red}});
    // The digest text has 32 hexadecimal digits; without the last one it cannot equal that of the
    // published control file.
    server.put("/quelmor.dig", MD5Exec(control).substr(0, 31));
    writeServerSettings(1, 3, "After failure");
    TForm1 form;
    // Nothing here closes the window, so this is true only if the program ends by itself after the
    // failure.
    ASSERT_TRUE(runProgram(form));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("main_form_tests"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Update Complete"));
    EXPECT_NE(form.ActiveController, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("After failure"));
    EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(MainFormTest, SettingsErrorIsShownAndTheWindowStays)
{
    // Three lines fill the indexes 0 to 2, so asking for a fourth fails at index 3, the number in
    // the expected message.
    writeSettings("a\nb\nc\n");
    TForm1 form;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Looks every 20 ms until a box has been recorded. The timer is single-shot, so it must be
        // started again for another look.
        if (boxes.shown().empty())
            closer.start(20);
        else
            form.close();
    });
    closer.start(20);
    ASSERT_TRUE(runProgram(form));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::Critical));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Initializing"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quelmor 0.0.1"));
    EXPECT_EQ(form.ActiveController, nullptr);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MainFormTest, ClosingTheWindowDuringATransferAbandonsTheUpdate)
{
    const std::string control = publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    server.put("/quelmor.dig", MD5Exec(control));
    server.put("/quelmor.ctl", {200, "OK", "", "", true}); // never answers
    writeServerSettings(1, 3, "");
    TForm1 form;
    server.onRequest = [&](const std::string& path) {
        if (path == "/quelmor.ctl")
            QTimer::singleShot(50, &form, [&] { form.close(); });
    };
    ASSERT_TRUE(runProgram(form));
    EXPECT_TRUE(terminateRequested());
    // The digest is asked for before the control file, and no logo is asked for after the
    // abandoned transfer.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
    // The failure message shown while ending closed by itself.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Update Complete"));
    EXPECT_NE(form.ActiveController, nullptr);
}

TEST_F(MainFormTest, SuccessfulStartShowsTheGridAndRunsOn)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(2, 1, "Ready");
    TForm1 form;
    // A successful start does not end the program. The 3 seconds must be enough for the update to
    // finish before the close.
    QTimer::singleShot(3000, &form, [&] { form.close(); });
    ASSERT_TRUE(runProgram(form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ready"));
    EXPECT_EQ(form.size(), QSize(394, 71));
    ASSERT_NE(form.ActiveController, nullptr);
    EXPECT_EQ(form.ActiveController->Stations().size(), 2u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainFormTest, ClickOnALogoStartsThePlayerOnItsStream)
{
    const std::string url = "http://radio.example/b?x=1&y=2";
    publish({{"A", "http://radio.example/a", Qt::red}, {"B", url, Qt::green}});
    writeServerSettings(1, 2, "");
    const auto recorded = work.path("player.log");
    // The script appends a line for each argument, so the record shows both an address split into
    // several arguments and a second start of the player.
    const auto player =
        work.write("player.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + recorded + "'\n");
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));

    TForm1 form;
    // Runs once the loop in runProgram has started. The close at the end is reached even when a
    // wait fails, so the program still ends.
    QTimer::singleShot(0, &form, [&] {
        const bool ready = QTest::qWaitFor([&] { return form.ActiveController != nullptr; }, 10000);
        const auto logos = form.ClientArea()->findChildren<TImage*>();
        if (ready && logos.size() == 2 && QTest::qWaitForWindowExposed(&form)) {
            // The click is sent to the native window, so the point inside the second logo is
            // converted to the form's coordinates, and Qt finds the widget under it as for a real
            // click.
            const QPoint at = logos[1]->mapTo(&form, QPoint(20, 20));
            QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, at);
            if (QTest::qWaitFor([&] { return std::filesystem::exists(recorded); }, 5000))
                QTest::qWait(200); // a second start would show by now
        }
        form.close();
    });
    ASSERT_TRUE(runProgram(form));
    qunsetenv("QUELMOR_PLAYER");
    EXPECT_EQ(readFile(recorded), url + "\n");
}
