// SPDX-License-Identifier: GPL-3.0-or-later
// Files in the way: an `images` folder that cannot be made or written as
// expected, and a control file another process holds.
#include "digest/Md5.h"
#include "faults/Fixture.h"
#include "faults/LockHolder.h"
#include "faults/NoHardLinks.h"
#include "support/linux/JpegSamples.h"
#include "ui/MainWindow.h"

#include <QAbstractScrollArea>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

using namespace quelmor;

namespace {

// Something in the program folder before the start, and what the program
// folder holds afterwards; `b` is the logo of the second of three stations.
struct Obstacle
{
    const char* name;
    void (*place)(const TempDir& program, const Logo& b);
    FolderContents (*after)(const Logo& a, const Logo& b, const Logo& c);
    // No logo can be stored, and each is shown from memory.
    bool shownFromMemory = false;
};

void PrintTo(const Obstacle& obstacle, std::ostream* out)
{
    *out << obstacle.name;
}

const Obstacle kObstacles[] = {
    {"FileNamedImages",
     [](const TempDir& program, const Logo&) { program.write("images", "not a folder"); },
     [](const Logo&, const Logo&, const Logo&) {
         return FolderContents{{"images", "not a folder"}};
     },
     true},
    {"FolderAtTheLogoPath",
     [](const TempDir& program, const Logo& b) {
         std::filesystem::create_directories(program.path("images/" + b.fileName()));
     },
     [](const Logo& a, const Logo& b, const Logo& c) {
         return FolderContents{{"images/", ""},
                               {"images/" + a.fileName(), a.bytes},
                               {"images/" + b.fileName() + "/", ""},
                               {"images/" + c.fileName(), c.bytes}};
     }},
    // Logos are received under names of their own, so nothing left where one
    // was received before is in the way, taken over or written through.
    {"FolderWhereALogoWasReceivedBefore",
     [](const TempDir& program, const Logo& b) {
         std::filesystem::create_directories(program.path("images/" + b.fileName() + ".part"));
     },
     [](const Logo& a, const Logo& b, const Logo& c) {
         return FolderContents{{"images/", ""},
                               {"images/" + a.fileName(), a.bytes},
                               {"images/" + b.fileName(), b.bytes},
                               {"images/" + b.fileName() + ".part/", ""},
                               {"images/" + c.fileName(), c.bytes}};
     }},
    {"FileLeftByAStartThatDied",
     [](const TempDir& program, const Logo& b) {
         std::filesystem::create_directories(program.path("images"));
         program.write("images/" + b.fileName() + ".part", "left by a start that died");
     },
     [](const Logo& a, const Logo& b, const Logo& c) {
         return FolderContents{{"images/", ""},
                               {"images/" + a.fileName(), a.bytes},
                               {"images/" + b.fileName(), b.bytes},
                               {"images/" + b.fileName() + ".part", "left by a start that died"},
                               {"images/" + c.fileName(), c.bytes}};
     }},
    {"LinkWhereALogoWasReceivedBefore",
     [](const TempDir& program, const Logo& b) {
         std::filesystem::create_directories(program.path("images"));
         program.write("victim", "not the launcher's");
         std::filesystem::create_symlink("../victim",
                                         program.path("images/" + b.fileName() + ".part"));
     },
     [](const Logo& a, const Logo& b, const Logo& c) {
         return FolderContents{{"images/", ""},
                               {"images/" + a.fileName(), a.bytes},
                               {"images/" + b.fileName(), b.bytes},
                               {"images/" + b.fileName() + ".part ->", "../victim"},
                               {"images/" + c.fileName(), c.bytes},
                               {"victim", "not the launcher's"}};
     }},
};

class InTheWay : public FaultTest, public ::testing::WithParamInterface<Obstacle>
{};

} // namespace

// Whatever stands in the way of a logo's file, nothing but whole logos ends up
// under logo names, nothing in the way is removed, no message is shown, and
// the other stations get their logos (from memory when none can be stored).
TEST_P(InTheWay, OnlyWholeLogosAreStoredAndNothingIsRemoved)
{
    const Obstacle& obstacle = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    const std::string control =
        publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeServerSettings(1, 3, "In the way");
    obstacle.place(program, b);
    FolderContents expectedWork = workFolder();
    expectedWork["quelmor.ctl"] = control;

    start();

    const FolderContents expected = obstacle.after(a, b, c);
    EXPECT_EQ(contentsOf(program.path()), expected);
    EXPECT_EQ(workFolder(), expectedWork);
    const Logo* logos[] = {&a, &b, &c};
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < 3; ++i)
        if (obstacle.shownFromMemory || expected.entries.count("images/" + logos[i]->fileName()))
            shown.push_back(i);
    EXPECT_EQ(shownStations(), shown);
    EXPECT_EQ(stations().size(), 3u);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(failureShown());
    EXPECT_EQ(statusText(), QStringLiteral("Update Complete"));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, InTheWay, ::testing::ValuesIn(kObstacles), ByName());

// The first check cannot open the control file: the start ends there with the
// open error on the exception display, before any control-file or logo
// transfer, and the window stays until it is closed.
TEST_F(FaultTest, ControlFileHeldByAnotherProcessEndsTheStartWithTheOpenError)
{
    const Logo a = logo(Qt::red);
    const std::string control = publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    work.write("quelmor.ctl", control);
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + a.fileName(), a.bytes);
    writeServerSettings(1, 3, "Held");
    const FolderContents workBefore = workFolder();
    const FolderContents programBefore = contentsOf(program.path());

    const LockHolder holder(work.path("quelmor.ctl"));
    ASSERT_TRUE(holder.held());
    window = std::make_unique<MainWindow>(locations());
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window->phase() == MainWindow::Phase::StartFailed)
            window->close();
    });
    closer.start(20);
    // An error was shown: the program ends as failed.
    EXPECT_EQ(runProgram(*window), 1);

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Cannot open file quelmor.ctl."));
    EXPECT_EQ(boxes.shown()[0].details, QStringLiteral("quelmor.ctl: another program is using it"));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::Critical));
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("fault_tests"));
    EXPECT_EQ(window->phase(), MainWindow::Phase::StartFailed);
    EXPECT_EQ(statusText(), QStringLiteral("Checking for updates"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quelmor 0.0.1"));
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/quelmor.dig"});
    EXPECT_EQ(workFolder(), workBefore);
    EXPECT_EQ(contentsOf(program.path()), programBefore);
}

// A link where the control file belongs is replaced by the control file, never
// written through: what it points at stays as it was.
TEST_F(FaultTest, ALinkAtTheControlFileIsReplacedNotWrittenThrough)
{
    const std::string control = publish({{"A", "ua", Qt::red}});
    writeServerSettings(1, 3, "Linked");
    const TempDir elsewhere;
    const std::string victim = elsewhere.write("victim", "not the launcher's");
    std::filesystem::create_symlink(victim, work.path("quelmor.ctl"));

    start();

    EXPECT_EQ(readFile(victim), "not the launcher's");
    EXPECT_FALSE(std::filesystem::is_symlink(work.path("quelmor.ctl")));
    EXPECT_EQ(readFile(work.path("quelmor.ctl")), control);
    EXPECT_EQ(shownStations(), std::vector<std::size_t>{0});
}

// Where the file system has no hard links (vfat, exFAT, some network and FUSE
// mounts), a received logo is moved into place all the same, and the next
// start fetches nothing.
TEST_F(FaultTest, LogosAreStoredWhereTheFileSystemHasNoHardLinks)
{
    const Logo a = logo(Qt::red), b = logo(Qt::green);
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(1, 3, "No links");
    {
        const NoHardLinks noLinks;
        start();
    }
    EXPECT_EQ(cache(), (FolderContents{{a.fileName(), a.bytes}, {b.fileName(), b.bytes}}));
    EXPECT_EQ(shownStations(), (std::vector<std::size_t>{0, 1}));

    const auto before = server.requests().size();
    updateAgain();
    EXPECT_EQ(
        std::vector<std::string>(server.requests().begin() + long(before), server.requests().end()),
        std::vector<std::string>{"/quelmor.dig"});
}

// A logo that another program takes hold of after the grid checked it shows
// as a station without a logo when its cell is first painted: the cell stays
// empty, and no box opens from inside the paint.
TEST_F(FaultTest, ALogoHeldByAnotherProgramAfterItsCheckLeavesItsCellEmpty)
{
    const Logo c = logo(Qt::blue);
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeServerSettings(1, 1, "Held later");
    start();
    ASSERT_EQ(shownStations(), (std::vector<std::size_t>{0, 1, 2}));
    // C lies below the window: not painted yet, so not read again either.
    const LockHolder holder(program.path("images/" + c.fileName()));
    ASSERT_TRUE(holder.held());
    QWidget& view = *window->findChild<QAbstractScrollArea*>();
    view.resize(view.width(), 3 * 67 + 4);
    const QImage screen = view.grab().toImage();
    QTest::qWait(50);
    EXPECT_TRUE(boxes.shown().empty());
    const QColor background = view.palette().color(QPalette::Window);
    EXPECT_NE(screen.pixelColor(QPoint(100, 40)), background);
    EXPECT_EQ(screen.pixelColor(QPoint(100, 134 + 40)), background);
}

// Where no file can be made in the logo folder, the logos fetched are shown
// from memory for this start, and fetched again at the next. The folder's
// path names a regular file, which stops root as it stops anyone (the tests
// run as root in CI, where a folder's permissions would not).
TEST_F(FaultTest, LogosAreShownFromMemoryWhereTheCacheCannotBeWritten)
{
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeServerSettings(1, 3, "Unwritable");
    program.write("images", "where the logo folder should be");

    start();

    EXPECT_EQ(shownStations(), (std::vector<std::size_t>{0, 1, 2}));
    const QImage screen = window->findChild<QAbstractScrollArea*>()->grab().toImage();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(jpegsamples::near(screen.pixelColor(QPoint(100, 67 * i + 40)), colours[i]))
            << i << ": " << screen.pixelColor(QPoint(100, 67 * i + 40)).name().toStdString();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(contentsOf(program.path()),
              (FolderContents{{"images", "where the logo folder should be"}}));

    const auto before = server.requests().size();
    updateAgain();
    EXPECT_EQ(
        std::vector<std::string>(server.requests().begin() + long(before), server.requests().end()),
        (std::vector<std::string>{"/quelmor.dig", a.urlPath(), b.urlPath(), c.urlPath()}));
}
