// SPDX-License-Identifier: GPL-3.0-or-later
// A server that never answers, or a message box that is open, and the user
// closes the window meanwhile.
#include "digest/Md5.h"
#include "faults/Fixture.h"
#include "ui/MainWindow.h"
#include "ui/StationView.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

using namespace quelmor;

namespace {

enum class Silent
{
    Digest,
    Logo,
    LogoMidBody
};

struct Silence
{
    const char* name;
    Silent where;
};

void PrintTo(const Silence& silence, std::ostream* out)
{
    *out << silence.name;
}

const Silence kSilences[] = {
    {"DigestNeverAnswers", Silent::Digest},
    {"LogoNeverAnswers", Silent::Logo},
    {"LogoStopsMidBody", Silent::LogoMidBody},
};

class ClosedWhileWaiting : public FaultTest, public ::testing::WithParamInterface<Silence>
{};

} // namespace

// The transfer under way is abandoned, no later transfer starts, no message
// opens and no grid is laid out (nothing is shown of a program that ends),
// and the program ends at once. What was on disk stays as it was.
TEST_P(ClosedWhileWaiting, TheProgramEndsAndNothingIsLost)
{
    const Silence& silence = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    const std::string control =
        publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    work.write("quelmor.ctl", control); // current: no control-file transfer is due
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + a.fileName(), a.bytes);
    writeServerSettings(1, 3, "Closed");
    const std::string silentPath = silence.where == Silent::Digest ? "/quelmor.dig" : b.urlPath();
    // B's and C's logos come at once, so both fall silent: the close
    // abandons every transfer under way.
    for (const Logo& silent : {b, c}) {
        const std::string path =
            silence.where == Silent::Digest ? "/quelmor.dig" : silent.urlPath();
        if (silence.where == Silent::LogoMidBody)
            server.put(path,
                       rawResponse(responseHeader("Content-Length: " +
                                                  std::to_string(silent.bytes.size()) + "\r\n") +
                                       silent.bytes.substr(0, silent.bytes.size() / 2),
                                   true));
        else
            server.put(path, {200, "OK", "", "", true});
    }
    const FolderContents workBefore = workFolder();
    const FolderContents cacheBefore = cache();

    window = std::make_unique<MainWindow>(locations());
    QElapsedTimer sinceClose;
    server.onRequest = [&](const std::string& path) {
        if (path == silentPath)
            QTimer::singleShot(100, window.get(), [&] {
                sinceClose.start();
                window->close();
            });
    };
    EXPECT_EQ(runProgram(*window), 0);
    ASSERT_TRUE(sinceClose.isValid());
    // Nothing after the close waits for the network.
    EXPECT_LT(sinceClose.elapsed(), 500);
    QTest::qWait(100);

    std::vector<std::string> asked = {"/quelmor.dig"};
    if (silence.where != Silent::Digest)
        asked = {"/logos/" + std::min(b.fileName(), c.fileName()),
                 "/logos/" + std::max(b.fileName(), c.fileName()), "/quelmor.dig"};
    EXPECT_EQ(sortedRequests(server), asked);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(window->phase(), MainWindow::Phase::Updating);
    EXPECT_TRUE(stations().empty());
    EXPECT_TRUE(shownStations().empty());
    EXPECT_EQ(workFolder(), workBefore);
    EXPECT_EQ(cache(), cacheBefore);
}

INSTANTIATE_TEST_SUITE_P(Silences, ClosedWhileWaiting, ::testing::ValuesIn(kSilences), ByName());

// A catalogue of a million stations loads while the window keeps answering:
// closed while the stations load, the program ends at once, without going
// through the rest of them or laying out a grid.
TEST_F(FaultTest, ClosedWhileAMillionStationsLoadTheProgramEndsAtOnce)
{
    constexpr int kStations = 1'000'000;
    std::string control;
    control.reserve(std::size_t(kStations) * 24);
    for (int i = 0; i < kStations; ++i)
        control += "S" + std::to_string(i) + "\r\nno/logo u\r\n"; // no logo to look for
    server.put("/quelmor.dig", digestTextOf(control));
    work.write("quelmor.ctl", control); // current: nothing to fetch
    writeServerSettings(1, 3, "Million");

    window = std::make_unique<MainWindow>(locations());
    QElapsedTimer sinceClose;
    int ticksWhileLoading = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!statusText().startsWith(QStringLiteral("Processing S")) || sinceClose.isValid())
            return;
        // The window answers while the stations load: it gets this far more than once.
        if (++ticksWhileLoading < 3)
            return;
        sinceClose.start();
        window->close();
    });
    watcher.start(10);
    EXPECT_EQ(runProgram(*window), 0);

    ASSERT_TRUE(sinceClose.isValid()) << "the window never answered while the stations loaded";
    EXPECT_LT(sinceClose.elapsed(), 500);
    EXPECT_TRUE(stations().empty());
    EXPECT_TRUE(shownStations().empty());
}

// The system's resolver can take half a minute to give up on a host. A
// window closed meanwhile ends the program at once: nothing waits for the
// lookup.
TEST_F(FaultTest, ClosedDuringASlowHostLookupTheProgramEndsAtOnce)
{
    writeSettings("http://catalogue.slow.test/quelmor.ctl\r\nhttp://catalogue.slow.test/"
                  "quelmor.dig\r\nhttp://catalogue.slow.test/logos/\r\n1\r\n1\r\nSlow\r\n");
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    QElapsedTimer sinceStart;
    sinceStart.start();
    probe.start(QStringLiteral(QUELMOR_SLOW_LOOKUP_PROBE), {QString::fromStdString(work.path())});
    ASSERT_TRUE(probe.waitForFinished(60'000));
    EXPECT_LT(sinceStart.elapsed(), 5'000);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("closed during the lookup"));
}

namespace {

enum class OpenBox
{
    FailureMessage,
    ErrorBox,
    PlayerWarning
};

enum class CloseBy
{
    CtrlQInTheBox,
    TheWindow // as SIGTERM does, and a window manager once the close reaches the window
};

struct ClosedOverABox
{
    const char* name;
    OpenBox box;
    CloseBy close;
    int exitStatus;
};

void PrintTo(const ClosedOverABox& row, std::ostream* out)
{
    *out << row.name;
}

const ClosedOverABox kClosedOverABox[] = {
    {"FailureMessageCtrlQ", OpenBox::FailureMessage, CloseBy::CtrlQInTheBox, 1},
    {"FailureMessageClose", OpenBox::FailureMessage, CloseBy::TheWindow, 1},
    {"ErrorBoxCtrlQ", OpenBox::ErrorBox, CloseBy::CtrlQInTheBox, 1},
    {"ErrorBoxClose", OpenBox::ErrorBox, CloseBy::TheWindow, 1},
    {"PlayerWarningOverTheGridCtrlQ", OpenBox::PlayerWarning, CloseBy::CtrlQInTheBox, 0},
    {"PlayerWarningOverTheGridClose", OpenBox::PlayerWarning, CloseBy::TheWindow, 0},
};

// The times a window was blocked by a modal one: Qt then drops the close a
// window manager sends it, and its close button does nothing.
class BlockedCount : public QObject
{
public:
    explicit BlockedCount(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            ++count;
        return false;
    }
};

class ClosingOverABox : public FaultTest, public ::testing::WithParamInterface<ClosedOverABox>
{};

} // namespace

// A box over the window never keeps it from closing: the box goes with the
// window, and the program ends as it would have in that phase, failed (1)
// after the failure message or an error box, else 0.
TEST_P(ClosingOverABox, TheBoxGoesWithTheWindowAndTheProgramEnds)
{
    const ClosedOverABox& row = GetParam();
    publish({{"Aurora", "http://radio.example/a", Qt::red}});
    writeServerSettings(1, 1, "Boxed");
    if (row.box == OpenBox::FailureMessage)
        server.put("/quelmor.dig", "not a digest text");
    if (row.box == OpenBox::ErrorBox)
        writeSettings("a\nb\nc\n");
    if (row.box == OpenBox::PlayerWarning)
        qputenv("QUELMOR_PLAYER", "/no/such/player");
    boxes.leaveOpen();

    window = std::make_unique<MainWindow>(locations());
    const BlockedCount blocked(*window);
    QObject::connect(window.get(), &MainWindow::phaseChanged, [&](MainWindow::Phase phase) {
        if (row.box != OpenBox::PlayerWarning || phase != MainWindow::Phase::Ready)
            return;
        QTimer::singleShot(0, window.get(), [&] {
            const QWidget* view = window->findChild<StationView*>()->viewport();
            if (QTest::qWaitForWindowExposed(window.get()))
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  view->mapTo(window.get(), QPoint(50, 30)));
        });
    });
    QPointer<QMessageBox> box;
    bool closing = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (closing || ModalBoxes::open().empty())
            return;
        closing = true;
        box = ModalBoxes::open().front();
        if (row.close == CloseBy::TheWindow)
            window->close();
        else if (QTest::qWaitForWindowActive(box))
            QTest::keyClick(box->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    });
    closer.start(10);

    EXPECT_EQ(runProgram(*window), row.exitStatus);
    ASSERT_TRUE(closing) << "no box opened";
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(ModalBoxes::open().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(blocked.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ClosingOverABox, ::testing::ValuesIn(kClosedOverABox), ByName());
