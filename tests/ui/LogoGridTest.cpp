// The grid as the window builds it after an update: which logos stand in
// which cells, the window's client size, scrolling, and clicks.
#include "ui/LogoGrid.h"

#include "digest/Md5.h"
#include "support/LauncherFixture.h"
#include "support/WindowStart.h"
#include "ui/LogoWidget.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

using namespace quelmor;

namespace {

class LogoGridTest : public LauncherFixture
{
protected:
    // The whole start, as the program makes it.
    void start() { ASSERT_TRUE(runStart(window)); }

    std::vector<LogoWidget*> logos() const
    {
        const auto found = window.findChild<LogoGrid*>()->logos();
        return {found.begin(), found.end()};
    }

    std::vector<QPoint> positions() const
    {
        std::vector<QPoint> points;
        for (const auto* logo : logos())
            points.push_back(logo->pos());
        std::sort(points.begin(), points.end(), [](QPoint a, QPoint b) {
            return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
        });
        return points;
    }

    QWidget& viewport() const { return *window.findChild<QScrollArea*>()->viewport(); }

    MainWindow window{locations()};
};

} // namespace

TEST_F(LogoGridTest, DefaultGridPlacesThreeLogosInOneColumn)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeSettings(server.url("/quelmor.ctl") + "\n" + server.url("/quelmor.dig") + "\n" +
                  server.url("/logos/") + "\n\n\nThe caption\n");
    start();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("The caption"));
    EXPECT_EQ(window.size(), QSize(199, 205));
    EXPECT_EQ(viewport().size(), QSize(199, 205));
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {2, 136}}));
    for (const auto* logo : logos())
        EXPECT_EQ(logo->size(), QSize(192, 64));
}

TEST_F(LogoGridTest, CellsFollowTheStationIndexAndKeepGaps)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow},
             {"E", "ue", Qt::cyan}});
    server.put("/logos/" + digestTextOf(jpeg(Qt::green)) + ".jpg", "not the logo");
    writeServerSettings(2, 2, "Two by two");
    start();
    EXPECT_EQ(window.size(), QSize(394, 138));
    // B's logo never arrived intact: its cell stays empty.
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {197, 69}, {2, 136}}));
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));
}

TEST_F(LogoGridTest, NoLogoShownLeavesTheWindowSizeAndSetsTheCaption)
{
    const std::string control = "A\r\n" + std::string(32, 'f') + " u\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(3, 3, "");
    start();
    EXPECT_TRUE(logos().empty());
    EXPECT_EQ(window.size(), QSize(203, 33));
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_TRUE(statusLabelOf(window).isVisible());
}

TEST_F(LogoGridTest, ColumnAndRowCountsBelowOneCountAsOne)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    for (const auto& [columns, rows] : {std::pair{0, 0}, std::pair{-5, -1}}) {
        SCOPED_TRACE(columns);
        writeServerSettings(columns, rows, "");
        MainWindow another(locations());
        ASSERT_TRUE(runStart(another));
        EXPECT_EQ(another.size(), QSize(199, 71));
        std::vector<QPoint> points;
        for (const auto* logo : another.findChild<LogoGrid*>()->logos())
            points.push_back(logo->pos());
        std::sort(points.begin(), points.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        EXPECT_EQ(points, (std::vector<QPoint>{{2, 2}, {2, 69}}));
    }
}

TEST_F(LogoGridTest, LogosBelowTheClientAreaAreReachedByScrolling)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow}});
    writeServerSettings(1, 3, "");
    start();
    EXPECT_EQ(positions().back(), QPoint(2, 203));
    const auto* grid = window.findChild<LogoGrid*>();
    EXPECT_GE(grid->height(), 203 + 64);
    EXPECT_LT(viewport().height(), grid->height());
    // The scroll area takes in the grid's new size at its next layout.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.findChild<QScrollArea*>()->verticalScrollBar()->isVisible(); }));
}

TEST_F(LogoGridTest, TheWindowStopsAtTheScreenAndTheGridScrollsBeyond)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(10, 20, "");
    start();
    const QSize grid(10 * 195 + 4, 20 * 67 + 4);
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize room = window.screen()->availableGeometry().size() - frame;
    ASSERT_FALSE(room.isEmpty());
    ASSERT_FALSE(room.expandedTo(grid) == room) << "the screen takes the whole grid";
    EXPECT_EQ(window.size(), grid.boundedTo(room));
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {197, 2}}));
}

TEST_F(LogoGridTest, ANonJpegLogoEndsTheGridThereWithTheJpegError)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow}});
    // C's logo matches its digest text but is no JPEG.
    const std::string notJpeg = "GIF89a not a jpeg";
    std::string control = "A\r\n" + digestTextOf(jpeg(Qt::red)) + " ua\r\nB\r\n" +
                          digestTextOf(jpeg(Qt::green)) + " ub\r\nC\r\n" + digestTextOf(notJpeg) +
                          " uc\r\nD\r\n" + digestTextOf(jpeg(Qt::yellow)) + " ud\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    server.put("/logos/" + digestTextOf(notJpeg) + ".jpg", notJpeg);
    writeServerSettings(1, 4, "Partial");
    start();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("JPEG error #53."));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::Critical));
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}}));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Partial"));
    EXPECT_EQ(window.size(), QSize(199, 272));
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);
}

TEST_F(LogoGridTest, EachClickStartsThePlayerOnItsOwnStationsStream)
{
    const std::string shared = "http://radio.example/shared";
    const std::string url = "http://radio.example/live stream?a=\"1\"";
    const std::string digest = digestTextOf(jpeg(Qt::red));
    server.put("/logos/" + digest + ".jpg", jpeg(Qt::red));
    // Two stations share a logo; the second's URL is quoted in the control file.
    const auto control = "A\r\n" + digest + " " + shared + "\r\nB\r\n" + digest +
                         " \"http://radio.example/live stream?a=\"\"1\"\"\"\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(1, 2, "");
    const auto recorded = work.path("player.log");
    const auto player =
        work.write("player.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                    recorded + "'\n");
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));
    start();
    const auto shown = logos();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto at = [&](int row, QPoint point) {
        return window.findChild<LogoGrid*>()->mapTo(&window, QPoint(2, 2 + 67 * row) + point);
    };
    QWindow* handle = window.windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, {}, at(1, {150, 50}));
    QTest::mouseClick(handle, Qt::RightButton, {}, at(1, {10, 10}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(recorded).size() >= url.size() + 1; }, 5000));
    QTest::mouseDClick(handle, Qt::LeftButton, {}, at(0, {10, 10}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readFile(recorded).size() >= url.size() + shared.size() + 2; }, 5000));
    QTest::qWait(200); // a second start of a double-click would show by now
    EXPECT_EQ(readFile(recorded), url + "\n" + shared + "\n");
    qunsetenv("QUELMOR_PLAYER");
}
