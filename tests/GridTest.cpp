/*
 * Checks the grid of logos that BuildGrid lays out after an update, and what a click on a logo
 * sets off. The fixture's start constructs the Controller, which fetches the stations, and then
 * builds the grid on a shown window. A logo's cell follows from its station's index, in steps of
 * 195 pixels across and 67 down from (2, 2). The window is sized to the configured columns and
 * rows, not to the number of logos.
 */
#include "Controller.h"
#include "Exceptions.h"
#include "Form.h"
#include "LauncherFixture.h"
#include "LogoImage.h"
#include "Md5.h"

#include <QLabel>
#include <QTest>
#include <filesystem>

using namespace quelmor;

namespace {

class GridTest : public LauncherFixture
{
protected:
    // Runs the update, then lays out the grid on a fresh window.
    void start()
    {
        controller = std::make_unique<Controller>(&label);
        // A size that no grid in these tests produces, so a test can tell whether BuildGrid
        // resized the window.
        window.resize(203, 33);
        window.show();
        controller->BuildGrid(window, [this](QObject* sender) { clicked.push_back(sender); });
    }

    // Direct children come in the order they were added, which is station order. The position
    // checks and the indexes into this list rely on it.
    std::vector<TImage*> logos() const
    {
        const auto found =
            window.ClientArea()->findChildren<TImage*>(QString(), Qt::FindDirectChildrenOnly);
        return {found.begin(), found.end()};
    }

    std::vector<QPoint> positions() const
    {
        std::vector<QPoint> points;
        for (const auto* logo : logos())
            points.push_back(logo->pos());
        return points;
    }

    // Members are destroyed in reverse order, so the controller goes before the window and label
    // it was given.
    QLabel label;
    TForm window;
    std::unique_ptr<Controller> controller;
    std::vector<QObject*> clicked;
};

} // namespace

TEST_F(GridTest, DefaultGridPlacesThreeLogosInOneColumn)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    // The empty fourth and fifth lines leave the defaults in force, one column and three rows.
    writeSettings(server.url("/quelmor.ctl") + "\n" + server.url("/quelmor.dig") + "\n" +
                  server.url("/logos/") + "\n\n\nThe caption\n");
    start();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("The caption"));
    // One column gives 195 + 4 = 199 and three rows give 3 * 67 + 4 = 205.
    EXPECT_EQ(window.size(), QSize(199, 205));
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {2, 136}}));
    for (const auto* logo : logos())
        EXPECT_EQ(logo->size(), QSize(192, 64));
}

TEST_F(GridTest, CellsFollowTheStationIndexAndKeepGaps)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow},
             {"E", "ue", Qt::cyan}});
    // Replaces B's published picture with bytes that do not hash to its name.
    server.put("/logos/" + MD5Exec(jpeg(Qt::green)) + ".jpg", "not the logo");
    writeServerSettings(2, 2, "Two by two");
    start();
    EXPECT_EQ(window.size(), QSize(394, 138));
    // B's logo never arrived intact: its cell stays empty.
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {197, 69}, {2, 136}}));
    EXPECT_EQ(label.text(), QStringLiteral("Update Complete"));
}

TEST_F(GridTest, NoLogoShownLeavesTheWindowSizeAndSetsTheCaption)
{
    // A digest for which the server has no logo, so the station is listed but nothing can be
    // shown.
    const std::string control = "A\r\n" + std::string(32, 'f') + " u\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", MD5Exec(control));
    writeServerSettings(3, 3, "");
    start();
    EXPECT_TRUE(logos().empty());
    EXPECT_EQ(window.size(), QSize(203, 33));
    EXPECT_EQ(window.windowTitle(), QString());
}

TEST_F(GridTest, ColumnAndRowCountsBelowOneCountAsOne)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    for (const auto& [columns, rows] : {std::pair{0, 0}, std::pair{-5, -1}}) {
        writeServerSettings(columns, rows, "");
        start();
        // Sized for one cell, 195 + 4 by 67 + 4. The row count does not limit the logos, so B is
        // still placed below A.
        EXPECT_EQ(window.size(), QSize(199, 71));
        EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}}));
        // The window is reused in the next turn; logos left on it would be counted again.
        qDeleteAll(logos());
    }
}

TEST_F(GridTest, LogosBelowTheClientAreaAreReachedByScrolling)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow}});
    writeServerSettings(1, 3, "");
    start();
    // D has index 3, so y = 2 + 3 * 67 = 203, close to the bottom of a window sized for three
    // rows. The client area must grow to hold its 64 pixels.
    EXPECT_EQ(positions().back(), QPoint(2, 203));
    EXPECT_GE(window.ClientArea()->height(), 203 + 64);
    EXPECT_LT(window.ClientHeight(), window.ClientArea()->height());
}

TEST_F(GridTest, ANonJpegLogoEndsTheGridThere)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow}});
    // C's logo matches its digest text but is no JPEG.
    const std::string notJpeg = "GIF89a not a jpeg";
    // C's digest is taken from the bytes really served, so the file passes the update's check and
    // fails only when it is decoded for the grid.
    std::string control = "A\r\n" + MD5Exec(jpeg(Qt::red)) + " ua\r\nB\r\n" +
                          MD5Exec(jpeg(Qt::green)) + " ub\r\nC\r\n" + MD5Exec(notJpeg) +
                          " uc\r\nD\r\n" + MD5Exec(jpeg(Qt::yellow)) + " ud\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", MD5Exec(control));
    server.put("/logos/" + MD5Exec(notJpeg) + ".jpg", notJpeg);
    writeServerSettings(1, 4, "");
    try {
        start();
        FAIL() << "no JPEG error";
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.message(), "JPEG error #53");
    }
    // The window belongs to the fixture and outlives the exception, so the controls made before it
    // can be inspected. D was not reached.
    const auto shown = logos();
    ASSERT_EQ(shown.size(), 3u); // A, B, and C's control without a picture
    EXPECT_FALSE(shown[0]->picture().Empty());
    EXPECT_FALSE(shown[1]->picture().Empty());
    EXPECT_TRUE(shown[2]->picture().Empty());
}

TEST_F(GridTest, LogoClickHandsTheClickedControlToTheHandler)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(1, 2, "");
    start();
    const auto shown = logos();
    ASSERT_EQ(shown.size(), 2u);
    // Mouse events are sent to the native window, which must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    // The events go to the top-level window, so a point on a logo is translated to window
    // coordinates.
    const auto at = [&](TImage* logo, QPoint point) { return logo->mapTo(&window, point); };
    QTest::mouseClick(handle, Qt::LeftButton, {}, at(shown[1], {150, 50}));
    QTest::mouseClick(handle, Qt::RightButton, {}, at(shown[1], {10, 10}));
    QTest::mouseDClick(handle, Qt::LeftButton, {}, at(shown[0], {10, 10}));
    QCoreApplication::processEvents();
    // The right click adds nothing, and the double click on A counts once.
    EXPECT_EQ(clicked, (std::vector<QObject*>{shown[1], shown[0]}));
}

TEST_F(GridTest, LaunchPlayerStartsThePlayerOnTheStationsStream)
{
    const std::string url = "http://radio.example/live stream?a=\"1\"";
    publish({{"A", url, Qt::red}});
    // Written by hand to replace the published control file while keeping its logo. The address
    // contains a space and quotes, so the field is quoted and each inner quote is doubled.
    const auto control =
        "A\r\n" + MD5Exec(jpeg(Qt::red)) + " \"http://radio.example/live stream?a=\"\"1\"\"\"\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", MD5Exec(control));
    writeServerSettings(1, 1, "");
    const auto recorded = work.path("player.log");
    // Stands in for the player and logs each argument on its own line. An address split at its
    // space would show up as two lines.
    const auto player =
        work.write("player.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                    recorded + "'\n");
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));
    start();
    ASSERT_EQ(logos().size(), 1u);
    controller->LaunchPlayer(logos()[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(recorded); }, 5000));
    // The shell creates the log before printf fills it, so existence is not enough; this waits for
    // the address and its line end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(recorded).size() >= url.size() + 1; }, 2000));
    EXPECT_EQ(readFile(recorded), url + "\n");
    qunsetenv("QUELMOR_PLAYER");
}
