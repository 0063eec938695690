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

// Each test publishes stations with their logos, writes the settings, calls start or startActive
// and then looks at the window that comes of it. The cell geometry behind the expected numbers:
// logos are 192 by 64, cells repeat every 195 by 67 pixels from (2, 2), and a window of c columns
// and r rows is c * 195 + 4 by r * 67 + 4.
class LogoGridTest : public LauncherFixture
{
protected:
    // The whole start, as the program makes it.
    void start() { ASSERT_TRUE(runStart(window)); }

    // Looks the grid up in the window at each call and copies its list, so call it only once the
    // start has made a grid.
    std::vector<LogoWidget*> logos() const
    {
        const auto found = window.findChild<LogoGrid*>()->logos();
        return {found.begin(), found.end()};
    }

    // Sorted by row and then by column, so that the expected lists read like the grid whatever
    // order logos() has: (2, 69) comes before (197, 69), and that before (2, 136).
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

    // The part of the grid the window shows. It is smaller than the grid as soon as something has
    // to be scrolled to.
    QWidget& viewport() const { return *window.findChild<QScrollArea*>()->viewport(); }

    // The start, and the window active so that keys reach it.
    void startActive()
    {
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The key goes to the native window and not to a logo, so that Qt finds the receiver by the
    // focus, as it does for a user. The window must be active for that; see startActive.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // The names of the stations whose logo has the focus: one at most.
    std::string focusedStation() const
    {
        // The names are joined, so two focused logos would give a text such as "AB", which matches
        // no expected name. No focus gives the empty text.
        std::string names;
        for (const auto* logo : logos())
            if (logo->hasFocus())
                names += logo->station().name;
        return names;
    }

    // The station must have a logo in the grid, because the result of the search is dereferenced
    // as it is. With names used twice the first one found counts.
    LogoWidget& logoOf(const std::string& name) const
    {
        // Kept in a variable because logos() makes a new vector at each call, and begin and end
        // must come from the same one.
        const auto all = logos();
        return **std::find_if(all.begin(), all.end(),
                              [&](const LogoWidget* logo) { return logo->station().name == name; });
    }

    // A player that writes each stream URL it is started on into a file of
    // its own: the file's lines are the players started, in order.
    std::string recordPlayers()
    {
        // The script puts each of its arguments on a line of its own. A URL split at a space would
        // thus show as two lines, and one passed whole as one. It appends, so later players keep
        // the lines of earlier ones.
        const auto recorded = work.path("player.log");
        const auto player = work.write(
            "player.sh",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + recorded + "'\n");
        // A newly written file may not be executable, and the script has to be started as a
        // program.
        std::filesystem::permissions(player, std::filesystem::perms::owner_all);
        // The environment belongs to the whole process, so this setting would outlast the test if
        // TearDown did not remove it.
        qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));
        return recorded;
    }

    void TearDown() override
    {
        qunsetenv("QUELMOR_PLAYER");
        LauncherFixture::TearDown();
    }

    // Built with the fixture, before the test body runs. What a test publishes and writes as
    // settings afterwards therefore has to be in place before start().
    MainWindow window{locations()};
};

} // namespace

// The settings leave the lines between the logo address and the caption empty, and the grid falls
// back to one column of three rows: 1 * 195 + 4 = 199 wide and 3 * 67 + 4 = 205 high.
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

// Station i stands in row i / 2 and column i % 2, counted over all stations and not just over
// those with a logo. D, with index 3, is in row 1 and column 1, at (197, 69), though only two
// logos come before it.
TEST_F(LogoGridTest, CellsFollowTheStationIndexAndKeepGaps)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow},
             {"E", "ue", Qt::cyan}});
    // Replaces what publish put under the name of B's logo. The bytes no longer match the digest
    // in that name.
    server.put("/logos/" + digestTextOf(jpeg(Qt::green)) + ".jpg", "not the logo");
    writeServerSettings(2, 2, "Two by two");
    start();
    // Two columns and two rows give 394 by 138. The fifth station, E, needs a third row at y =
    // 136, which makes the grid longer but not the window.
    EXPECT_EQ(window.size(), QSize(394, 138));
    // B's logo never arrived intact: its cell stays empty.
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {197, 69}, {2, 136}}));
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));
}

// The control file is valid and matches its digest, but its one station names a logo that the
// server does not have. The start still succeeds, with an empty grid.
TEST_F(LogoGridTest, NoLogoShownLeavesTheWindowSizeAndSetsTheCaption)
{
    const std::string control = "A\r\n" + std::string(32, 'f') + " u\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(3, 3, "");
    start();
    EXPECT_TRUE(logos().empty());
    // Not a grid size: by the formula three columns and three rows would be 589 by 205. The window
    // keeps the size it had for its status label.
    EXPECT_EQ(window.size(), QSize(203, 33));
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_TRUE(statusLabelOf(window).isVisible());
}

// Zero and negative counts must not reach the division into rows and columns or give an empty
// window. Both pairs come out as one cell, 199 by 71, with B below it in a second row.
TEST_F(LogoGridTest, ColumnAndRowCountsBelowOneCountAsOne)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    for (const auto& [columns, rows] : {std::pair{0, 0}, std::pair{-5, -1}}) {
        SCOPED_TRACE(columns);
        writeServerSettings(columns, rows, "");
        // The start is made once per window, so each pair of counts gets a new one instead of the
        // fixture's.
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

// Four stations in a window of three rows: D is in row 3, at y = 2 + 3 * 67 = 203, while the
// client area ends at 205.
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

// Ten columns and twenty rows ask for 1954 by 1344 pixels. The positions show that the ten columns
// still hold when the window is cut down: B is beside A and not below it.
TEST_F(LogoGridTest, TheWindowStopsAtTheScreenAndTheGridScrollsBeyond)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    writeServerSettings(10, 20, "");
    start();
    const QSize grid(10 * 195 + 4, 20 * 67 + 4);
    // The frame counts against the screen too, so it is taken off the available area before
    // comparing client sizes.
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize room = window.screen()->availableGeometry().size() - frame;
    ASSERT_FALSE(room.isEmpty());
    // expandedTo leaves room unchanged just when the grid fits in both directions. On such a
    // screen nothing would be cut and the test would prove nothing, so it fails here with that
    // reason.
    ASSERT_FALSE(room.expandedTo(grid) == room) << "the screen takes the whole grid";
    // boundedTo takes the smaller value for width and height separately, so the window may be cut
    // in one direction and whole in the other.
    EXPECT_EQ(window.size(), grid.boundedTo(room));
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {197, 2}}));
}

// A logo that is missing or damaged leaves a gap, but one that arrives intact and cannot be read
// as a JPEG ends the grid. D is not shown although its own logo is good.
TEST_F(LogoGridTest, ANonJpegLogoEndsTheGridThereWithTheJpegError)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow}});
    // C's logo matches its digest text but is no JPEG.
    const std::string notJpeg = "GIF89a not a jpeg";
    // Written by hand because the catalogue needs the digest of bytes that are no JPEG. It
    // replaces the control file of publish, and its digest file has to be replaced with it.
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
    // Four rows, 4 * 67 + 4 = 272: the size follows the settings and not the two logos that were
    // placed.
    EXPECT_EQ(window.size(), QSize(199, 272));
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);
}

TEST_F(LogoGridTest, EachClickStartsThePlayerOnItsOwnStationsStream)
{
    const std::string shared = "http://radio.example/shared";
    // The space and the quotes test that the URL reaches the player as one argument with nothing
    // lost. In the control file it is quoted, and each quote inside is doubled.
    const std::string url = "http://radio.example/live stream?a=\"1\"";
    const std::string digest = digestTextOf(jpeg(Qt::red));
    server.put("/logos/" + digest + ".jpg", jpeg(Qt::red));
    // Two stations share a logo; the second's URL is quoted in the control file.
    const auto control = "A\r\n" + digest + " " + shared + "\r\nB\r\n" + digest +
                         " \"http://radio.example/live stream?a=\"\"1\"\"\"\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(1, 2, "");
    const auto recorded = recordPlayers();
    start();
    const auto shown = logos();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A point inside the logo of a row, in window coordinates. Row 1 and (150, 50) is (152, 119)
    // in the grid.
    const auto at = [&](int row, QPoint point) {
        return window.findChild<LogoGrid*>()->mapTo(&window, QPoint(2, 2 + 67 * row) + point);
    };
    QWindow* handle = window.windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, {}, at(1, {150, 50}));
    QTest::mouseClick(handle, Qt::RightButton, {}, at(1, {10, 10}));
    // Waits until the first line is complete, the added 1 being its line break. Players are
    // processes of their own, so starting the second sooner would leave the order of the lines
    // open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(recorded).size() >= url.size() + 1; }, 5000));
    QTest::mouseDClick(handle, Qt::LeftButton, {}, at(0, {10, 10}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readFile(recorded).size() >= url.size() + shared.size() + 2; }, 5000));
    QTest::qWait(200); // a second start of a double-click would show by now
    EXPECT_EQ(readFile(recorded), url + "\n" + shared + "\n");
}

TEST_F(LogoGridTest, TabAndArrowsMoveTheFocusFromLogoToLogoInGridOrder)
{
    // Three columns; E's logo never arrives intact, and the last row is short:
    //   A B C
    //   D . F
    //   G H
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow},
             {"E", "ue", Qt::cyan},
             {"F", "uf", Qt::magenta},
             {"G", "ug", Qt::gray},
             {"H", "uh", Qt::darkRed}});
    server.put("/logos/" + digestTextOf(jpeg(Qt::cyan)) + ".jpg", "not the logo");
    writeServerSettings(3, 3, "");
    startActive();
    ASSERT_EQ(logos().size(), 7u);

    struct Step
    {
        Qt::Key key;
        const char* focused;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps; // from no focused logo
    };
    const Qt::Key tab = Qt::Key_Tab, left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_Up,
                  down = Qt::Key_Down;
    // The first case starts as the window shows, each other one from a click
    // on the empty cell.
    const Case cases[] = {
        {"Down from no logo goes to the first", {{down, "A"}}},
        {"Tab goes row by row and round",
         {{tab, "A"},
          {tab, "B"},
          {tab, "C"},
          {tab, "D"},
          {tab, "F"},
          {tab, "G"},
          {tab, "H"},
          {tab, "A"}}},
        {"Shift+Tab goes back and round",
         {{tab, "H", Qt::ShiftModifier},
          {tab, "G", Qt::ShiftModifier},
          {tab, "H"},
          {tab, "A"},
          {tab, "H", Qt::ShiftModifier}}},
        {"Left from no logo goes to the first", {{left, "A"}}},
        {"Left and Right keep the row, pass over the empty cell and stop at its ends",
         {{right, "A"},
          {left, "A"},
          {right, "B"},
          {right, "C"},
          {right, "C"},
          {down, "F"},
          {left, "D"},
          {left, "D"},
          {right, "F"}}},
        {"Up and Down keep the column, pass over the empty cell and stop at its ends",
         {{up, "A"}, {up, "A"}, {right, "B"}, {down, "H"}, {down, "H"}, {up, "B"}}},
        {"Down stays where the short last row leaves the column empty",
         {{down, "A"}, {right, "B"}, {right, "C"}, {down, "F"}, {down, "F"}}},
        {"Right and Down stay on the last logo",
         {{tab, "H", Qt::ShiftModifier}, {right, "H"}, {down, "H"}, {left, "G"}, {up, "D"}}},
    };
    // In the second cell of the second row, which begins at (197, 69). E would stand there.
    const QPoint emptyCell = window.findChild<LogoGrid*>()->mapTo(&window, QPoint(200, 80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares addresses to tell the first case, which works only while c is a reference into
        // the array. The click takes the focus away that the case before left behind.
        if (&c != &cases[0])
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, emptyCell);
        ASSERT_EQ(focusedStation(), "");
        // The focus carries over from step to step, so each expected name depends on the steps
        // before it.
        for (const Step& step : c.steps) {
            press(step.key, step.modifiers);
            EXPECT_EQ(focusedStation(), step.focused)
                << "key " << int(step.key) << ", modifiers " << int(step.modifiers);
        }
    }
}

TEST_F(LogoGridTest, EnterOrSpaceStartsOnePlayerOnTheFocusedStationPerPress)
{
    publish({{"A", "http://radio.example/a", Qt::red},
             {"B", "http://radio.example/b", Qt::green},
             {"C", "http://radio.example/c", Qt::blue}});
    writeServerSettings(3, 1, "");
    const auto recorded = recordPlayers();
    startActive();
    QWindow* handle = window.windowHandle();
    // Each key held down: its press, and on X11 its release too, repeats.
    const auto hold = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // One real press, three repeats of release and press, then the real release. Only the
        // first and last events are not marked as repeats, and one player may come of all eight.
        QTest::simulateEvent(handle, true, key, modifiers, QString(), false);
        for (int repeat = 0; repeat < 3; ++repeat) {
            QTest::simulateEvent(handle, false, key, modifiers, QString(), true);
            QTest::simulateEvent(handle, true, key, modifiers, QString(), true);
        }
        QTest::simulateEvent(handle, false, key, modifiers, QString(), false);
    };
    // Compares lengths only, to know when to go on; the exact text is compared at the end. Waiting
    // before the next key keeps the players' lines in order.
    const auto started = [&](const std::string& lines) {
        return QTest::qWaitFor([&] { return readFile(recorded).size() >= lines.size(); }, 5000);
    };
    press(Qt::Key_Tab);
    hold(Qt::Key_Return);
    EXPECT_TRUE(started("http://radio.example/a\n"));
    press(Qt::Key_Right);
    hold(Qt::Key_Space);
    EXPECT_TRUE(started("http://radio.example/a\nhttp://radio.example/b\n"));
    press(Qt::Key_Right);
    hold(Qt::Key_Enter, Qt::KeypadModifier);
    QTest::qWait(200); // a player started by a repeat would show by now
    EXPECT_EQ(readFile(recorded),
              "http://radio.example/a\nhttp://radio.example/b\nhttp://radio.example/c\n");
}

TEST_F(LogoGridTest, TheFocusedLogoIsScrolledIntoView)
{
    // Twenty columns of five rows, in a window of three rows and no wider
    // than the screen: the grid scrolls both ways.
    std::vector<TestStation> stations;
    // Two pictures shared by all hundred stations keep the downloads few. Twenty columns make S19
    // the end of the first row and S99 the last of the fifth.
    for (int i = 0; i < 100; ++i)
        stations.push_back({"S" + std::to_string(i), "u", i % 2 ? Qt::red : Qt::green});
    publish(stations);
    writeServerSettings(20, 3, "");
    startActive();
    auto* scrollArea = window.findChild<QScrollArea*>();
    // The views are measured below, so the scroll area must have taken in the grid's size first.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return scrollArea->verticalScrollBar()->isVisible() &&
               scrollArea->horizontalScrollBar()->isVisible();
    }));
    const auto inView = [&](const std::string& name) {
        // The whole logo must lie within the viewport; one cut off at an edge counts as not in
        // view.
        const LogoWidget& logo = logoOf(name);
        return viewport().rect().contains(QRect(logo.mapTo(&viewport(), QPoint()), logo.size()));
    };
    ASSERT_FALSE(inView("S19"));
    ASSERT_FALSE(inView("S99"));

    struct Step
    {
        Qt::Key key;
        int count;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    // Along the first row, down the last column, back along the last row and
    // up the first column; then to the last logo and round to the first.
    const Step steps[] = {{Qt::Key_Tab, 1},  {Qt::Key_Right, 19},
                          {Qt::Key_Down, 4}, {Qt::Key_Left, 19},
                          {Qt::Key_Up, 4},   {Qt::Key_Tab, 1, Qt::ShiftModifier},
                          {Qt::Key_Tab, 1}};
    // The focus goes S0, S19, S99, S80, S0, S99 and S0 again. The view is checked after each press
    // and not just at the turns, so every logo on the way has to be scrolled to.
    for (const Step& step : steps)
        for (int i = 0; i < step.count; ++i) {
            press(step.key, step.modifiers);
            const std::string focused = focusedStation();
            ASSERT_FALSE(focused.empty());
            EXPECT_TRUE(inView(focused)) << focused;
        }
    EXPECT_EQ(focusedStation(), "S0");
}

TEST_F(LogoGridTest, AClickLeavesNoLogoFocusedOrFramed)
{
    publish({{"A", "http://radio.example/a", Qt::red}, {"B", "http://radio.example/b", Qt::green}});
    writeServerSettings(2, 1, "");
    // The clicks below start players; this makes them the recording script. What it records does
    // not matter here.
    recordPlayers();
    startActive();
    // Taken before any input, as the picture of a window without a focus frame that the later ones
    // must equal.
    const QImage untouched = window.grab().toImage();
    QWindow* handle = window.windowHandle();
    const auto click = [&](const std::string& name) {
        QTest::mouseClick(handle, Qt::LeftButton, {}, logoOf(name).mapTo(&window, QPoint(100, 30)));
    };

    click("A");
    EXPECT_EQ(focusedStation(), "");
    EXPECT_EQ(window.grab().toImage(), untouched);

    // A logo the keyboard framed loses the focus to a click on another.
    press(Qt::Key_Tab);
    ASSERT_EQ(focusedStation(), "A");
    // Shows that the frame is visible in a grab at all; without this the equal pictures below
    // would prove little.
    EXPECT_NE(window.grab().toImage(), untouched);
    click("B");
    EXPECT_EQ(focusedStation(), "");
    EXPECT_EQ(window.grab().toImage(), untouched);
}
