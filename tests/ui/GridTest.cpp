// SPDX-License-Identifier: GPL-3.0-or-later
// The grid as the window builds it after an update: which logos stand in
// which cells, the window's client size, scrolling, clicks and keys.
#include "digest/Md5.h"
#include "launcher/GridMoveCases.h"
#include "support/linux/FileOpens.h"
#include "support/linux/JpegSamples.h"
#include "support/linux/LauncherFixture.h"
#include "support/linux/WindowStart.h"
#include "ui/GridMetrics.h"
#include "ui/MainWindow.h"
#include "ui/ProgressStrip.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <filesystem>
#include <fstream>
#include <jerror.h>
#include <jpeglib.h>
#include <map>

using namespace quelmor;

namespace {

class GridTest : public LauncherFixture
{
protected:
    // The whole start, as the program makes it.
    void start() { ASSERT_TRUE(runStart(window)); }

    StationView& view() const { return *window.findChild<StationView*>(); }
    const StationModel* model() const { return view().stationModel(); }
    QWidget& viewport() const { return *view().viewport(); }

    // The stations whose logos the grid shows, in order.
    std::vector<std::size_t> shown() const
    {
        std::vector<std::size_t> stations;
        for (std::size_t i = 0; model() && i < model()->stations().size(); ++i)
            if (model()->hasLogo(i))
                stations.push_back(i);
        return stations;
    }

    // Where each shown logo stands in the grid, as the view places it.
    std::vector<QPoint> positions() const
    {
        std::vector<QPoint> points;
        const QPoint scrolled(view().horizontalScrollBar()->value(),
                              view().verticalScrollBar()->value());
        for (const std::size_t station : shown())
            points.push_back(
                GridMetrics::logoIn(view().visualRect(model()->indexOf(station))).topLeft() +
                scrolled);
        return points;
    }

    int scrollBarWidth() const { return view().style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

    // The start, and the window active so that keys reach it.
    void startActive()
    {
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    // The name of the station whose logo is framed; empty when none is.
    std::string framedStation() const
    {
        if (!view().hasFocus() || !model())
            return {};
        const auto station = model()->stationAt(view().currentIndex());
        return station ? model()->stations()[*station].name : std::string();
    }

    std::size_t stationNamed(const std::string& name) const
    {
        const auto& all = model()->stations();
        return std::size_t(
            std::find_if(all.begin(), all.end(), [&](const Station& s) { return s.name == name; }) -
            all.begin());
    }

    // The logo's rectangle in the viewport.
    QRect logoRect(std::size_t station) const
    {
        return GridMetrics::logoIn(view().visualRect(model()->indexOf(station)));
    }

    // A point of the station's logo, in the window.
    QPoint onLogo(std::size_t station, QPoint inLogo = {100, 30}) const
    {
        return viewport().mapTo(&window, logoRect(station).topLeft() + inLogo);
    }

    // A player that writes each stream URL it is started on into a file of
    // its own: the file's lines are the players started, in order.
    std::string recordPlayers()
    {
        const auto recorded = work.path("player.log");
        // Plays on until the next station ends it: one that ended at once
        // would be a player that failed.
        const auto player =
            work.write("player.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' "
                                    "\"$a\"; done >> '" +
                                        recorded + "'\nwhile :; do sleep 1; done\n");
        std::filesystem::permissions(player, std::filesystem::perms::owner_all);
        qputenv("QUELMOR_PLAYER", QByteArray::fromStdString(player));
        return recorded;
    }

    void TearDown() override
    {
        qunsetenv("QUELMOR_PLAYER");
        LauncherFixture::TearDown();
    }

    MainWindow window{locations()};
};

} // namespace

TEST_F(GridTest, DefaultGridPlacesThreeLogosInOneColumn)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeSettings(server.url("/quelmor.ctl") + "\n" + server.url("/quelmor.dig") + "\n" +
                  server.url("/logos/") + "\n\n\nThe caption\n");
    start();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("The caption"));
    EXPECT_EQ(window.size(), QSize(199, 205));
    EXPECT_EQ(viewport().size(), QSize(199, 205));
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {2, 136}}));
    for (const std::size_t station : shown())
        EXPECT_EQ(logoRect(station).size(), QSize(192, 64));
}

// The grid scrolls down, so the window is widened by the scroll bar: the
// two columns show whole, and no bar across covers the last row.
TEST_F(GridTest, CellsFollowTheStationIndexAndKeepGaps)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow},
             {"E", "ue", Qt::cyan}});
    server.put("/logos/" + digestTextOf(jpeg(Qt::green)) + ".jpg", "not the logo");
    writeServerSettings(2, 2, "Two by two");
    start();
    EXPECT_EQ(window.size(), QSize(394 + scrollBarWidth(), 138));
    // B's logo never arrived intact: its cell stays empty.
    EXPECT_EQ(positions(), (std::vector<QPoint>{{2, 2}, {2, 69}, {197, 69}, {2, 136}}));
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().verticalScrollBar()->isVisible(); }));
    EXPECT_FALSE(view().horizontalScrollBar()->isVisible());
    EXPECT_GE(viewport().width(), 2 * 195);
}

// A station whose logo cannot be had is shown all the same, as a tile with
// its name, so that it can be played; it covers the status label as a logo
// does.
TEST_F(GridTest, AStationWithoutALogoIsShownAsATile)
{
    const std::string control = "A\r\n" + std::string(32, 'f') + " u\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(3, 3, "");
    start();
    EXPECT_TRUE(shown().empty());
    ASSERT_TRUE(model()->isShown(0));
    EXPECT_EQ(window.size(), QSize(3 * 195 + 4, 3 * 67 + 4));
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_FALSE(statusLabelOf(window).isVisible());
    EXPECT_FALSE(view().horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view().verticalScrollBar()->isVisible());
    const QImage screen = window.grab().toImage();
    EXPECT_EQ(screen.pixelColor(onLogo(0, {100, 5})), view().palette().color(QPalette::Button));
}

TEST_F(GridTest, ColumnAndRowCountsBelowOneCountAsOne)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    for (const auto& [columns, rows] : {std::pair{0, 0}, std::pair{-5, -1}}) {
        SCOPED_TRACE(columns);
        writeServerSettings(columns, rows, "");
        MainWindow another(locations());
        ASSERT_TRUE(runStart(another));
        // One row shows; the second is reached with the scroll bar beside it.
        EXPECT_EQ(another.size(), QSize(199 + scrollBarWidth(), 71));
        const auto* model = another.findChild<StationView*>()->stationModel();
        EXPECT_EQ(model->columns(), 1);
        EXPECT_TRUE(model->hasLogo(0) && model->hasLogo(1));
        EXPECT_EQ(model->indexOf(1).row(), 1);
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
    EXPECT_EQ(positions().back(), QPoint(2, 203));
    EXPECT_EQ(viewport().height(), 205);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().verticalScrollBar()->isVisible(); }));
    EXPECT_GE(view().verticalScrollBar()->maximum() + viewport().height(), 203 + 64);
    // Scrolled to the end, the last logo shows whole.
    view().verticalScrollBar()->setValue(view().verticalScrollBar()->maximum());
    EXPECT_TRUE(viewport().rect().contains(logoRect(3)));
}

TEST_F(GridTest, TheWindowStopsAtTheScreenAndTheGridScrollsBeyond)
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

// A logo that matches its digest text but is no JPEG shows as a tile, and
// every other station shows its own logo, those after it too. The start opens
// one error box, for the first broken logo; its details name the station of
// each one.
TEST_F(GridTest, ABrokenLogoIsATileAndEveryOtherStationShowsItsOwnLogo)
{
    const std::string notJpeg = "GIF89a not a jpeg", alsoNotJpeg = "PNG, no jpeg either";
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"A", jpeg(Qt::red)}, {"B", jpeg(Qt::green)}, {"C", notJpeg},       {"D", jpeg(Qt::yellow)},
        {"E", alsoNotJpeg},   {"F", notJpeg},         {"G", jpeg(Qt::blue)}};
    std::string control;
    for (const auto& [name, logo] : entries) {
        control += name + "\r\n" + digestTextOf(logo) + " u\r\n";
        server.put("/logos/" + digestTextOf(logo) + ".jpg", logo);
    }
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(2, 4, "Partial");
    start();

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("JPEG error #53."));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::Critical));
    EXPECT_EQ(boxes.shown()[0].details,
              QStringLiteral("C: JPEG error #53.\nE: JPEG error #53.\nF: JPEG error #53."));
    EXPECT_EQ(shown(), (std::vector<std::size_t>{0, 1, 3, 6}));
    const QImage screen = window.grab().toImage();
    const QColor tile = view().palette().color(QPalette::Button);
    const QColor painted[] = {Qt::red, Qt::green, tile, Qt::yellow, tile, tile, Qt::blue};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(jpegsamples::near(screen.pixelColor(onLogo(i, {150, 50})), painted[i]))
            << entries[i].first << ": "
            << screen.pixelColor(onLogo(i, {150, 50})).name().toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Partial"));
    EXPECT_EQ(window.phase(), MainWindow::Phase::Ready);
    EXPECT_EQ(window.exitStatus(), 1);
}

// Picture data found damaged as a worker decodes its logo is told as the
// broken logos of the checks are: in the start's one box, never a second,
// whether it is found with the check or when its cell comes into view.
TEST_F(GridTest, DamagedPictureDataOpensNoSecondBox)
{
    const std::string damaged = jpegsamples::withUndefinedTables(jpeg(Qt::red));
    const std::string alsoDamaged = jpegsamples::withUndefinedTables(jpeg(Qt::blue));
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"A", damaged}, {"B", jpeg(Qt::green)}, {"C", alsoDamaged}};
    std::string control;
    for (const auto& [name, logo] : entries) {
        control += name + "\r\n" + digestTextOf(logo) + " u\r\n";
        server.put("/logos/" + digestTextOf(logo) + ".jpg", logo);
    }
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    // One row: C lies below the window, decoded only once it comes into view.
    writeServerSettings(1, 1, "");
    start();
    ASSERT_EQ(shown(), (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().empty(); }));
    const QString error = QStringLiteral("JPEG error #%1.").arg(JERR_NO_HUFF_TABLE);
    EXPECT_EQ(boxes.shown()[0].text, error);
    EXPECT_EQ(boxes.shown()[0].details, QStringLiteral("A: ") + error);

    view().resize(199, 3 * 67 + 4);
    const QColor tile = view().palette().color(QPalette::Button);
    const QRgb border = view().palette().color(QPalette::Mid).rgb();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view().grab().toImage().pixel(logoRect(2).topLeft()) == border; }));
    QTest::qWait(100);
    EXPECT_EQ(boxes.shown().size(), 1u);
    const QImage screen = view().grab().toImage();
    EXPECT_EQ(screen.pixelColor(logoRect(0).center()), tile);
    EXPECT_TRUE(jpegsamples::near(screen.pixelColor(logoRect(1).center()), Qt::green));
    EXPECT_EQ(screen.pixelColor(logoRect(2).center()), tile);
    EXPECT_EQ(window.exitStatus(), 1);
}

// A logo file that changes or is taken by another program after its check
// changes nothing where its logo is shown: it is not read again. Where its
// cell first comes into view later, the logo is read again for it, and its
// station shows as one without a logo, with no box.
TEST_F(GridTest, ALogoFileSpoiledAfterItsCheckIsATileWhereItsCellComesLater)
{
    publish({{"A", "ua", Qt::red},
             {"B", "ub", Qt::green},
             {"C", "uc", Qt::blue},
             {"D", "ud", Qt::yellow}});
    writeServerSettings(1, 1, "");
    start();
    ASSERT_EQ(shown(), (std::vector<std::size_t>{0, 1, 2, 3}));
    // A and B show (the first row and the top of the second); C and D lie
    // below the window.
    for (const QColor colour : {Qt::red, Qt::blue})
        std::filesystem::remove(logoPath(digestTextOf(jpeg(colour))));
    for (const QColor colour : {Qt::green, Qt::yellow})
        std::ofstream(logoPath(digestTextOf(jpeg(colour))), std::ios::binary) << "spoiled";
    view().resize(199, 4 * 67 + 4);
    const QRgb border = view().palette().color(QPalette::Mid).rgb();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage screen = view().grab().toImage();
        return screen.pixel(logoRect(2).topLeft()) == border &&
               screen.pixel(logoRect(3).topLeft()) == border;
    }));
    const QImage screen = view().grab().toImage();
    EXPECT_TRUE(jpegsamples::near(screen.pixelColor(logoRect(0).center()), Qt::red));
    EXPECT_TRUE(jpegsamples::near(screen.pixelColor(logoRect(1).center()), Qt::green));
    QTest::qWait(50);
    EXPECT_TRUE(boxes.shown().empty());
}

// A start with every logo current reads each logo file once, a logo shared
// by several stations too: the logos of the cells the window shows first are
// decoded from the bytes their checks read, and painting reads nothing.
TEST_F(GridTest, AStartOpensEachLogoFileOnce)
{
    std::vector<TestStation> stations;
    for (int i = 0; i < 12; ++i)
        stations.push_back({"S" + std::to_string(i), "u", QColor::fromHsv(i * 30, 200, 220)});
    stations.push_back({"Shares the first", "u", stations[0].colour});
    publish(stations);
    writeServerSettings(2, 2, "");
    start(); // fetches the logos
    ASSERT_EQ(shown().size(), stations.size());

    MainWindow again(locations());
    FileOpens opens(locations().logoFolder);
    ASSERT_TRUE(runStart(again));
    auto& view = *again.findChild<StationView*>();
    ASSERT_EQ(view.stationModel()->rowCount(), 7);
    const QImage screen = again.grab().toImage();
    QTest::qWait(50);
    EXPECT_TRUE(jpegsamples::near(
        screen.pixelColor(view.viewport()->mapTo(&again, QPoint(100, 40))), stations[0].colour));
    std::map<std::string, int> once;
    for (const TestStation& station : stations)
        once[digestTextOf(jpeg(station.colour)) + ".jpg"] = 1;
    EXPECT_EQ(opens.counts(), once);
}

// While the missing logos arrive, a thin bar along the window's bottom edge
// fills with them; it is gone once they are all there.
TEST_F(GridTest, TheLogoPhaseShowsItsProgressAlongTheBottomEdge)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    writeServerSettings(1, 3, "");
    // The logos come side by side; the third is answered late, and the bar
    // is looked at once the other two are in the cache.
    const std::string third = "/logos/" + digestTextOf(jpeg(Qt::blue)) + ".jpg";
    CatalogueServer::Response late{200, "OK", jpeg(Qt::blue)};
    late.delay = std::chrono::milliseconds(1500);
    server.put(third, late);
    const std::vector<std::string> firstTwo = {
        program.path("images/" + digestTextOf(jpeg(Qt::red)) + ".jpg"),
        program.path("images/" + digestTextOf(jpeg(Qt::green)) + ".jpg")};
    std::optional<double> fraction;
    std::optional<QRect> where;
    auto* strip = window.findChild<ProgressStrip*>();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (fraction || !strip->isVisible() || !std::filesystem::exists(firstTwo[0]) ||
            !std::filesystem::exists(firstTwo[1]))
            return;
        fraction = strip->fraction();
        where = strip->geometry();
    });
    look.start(5);
    start();
    ASSERT_TRUE(fraction.has_value());
    EXPECT_DOUBLE_EQ(*fraction, 2.0 / 3.0);
    EXPECT_EQ(*where, QRect(0, 33 - 3, 203, 3));
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(GridTest, EachClickStartsThePlayerOnItsOwnStationsStream)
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
    const auto recorded = recordPlayers();
    start();
    ASSERT_EQ(shown().size(), 2u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, {}, onLogo(1, {150, 50}));
    // The right button opens the logo's menu, and plays nothing.
    QTest::mouseClick(handle, Qt::RightButton, {}, onLogo(1, {10, 10}));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QApplication::activePopupWidget()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(recorded).size() >= url.size() + 1; }, 5000));
    QTest::mouseDClick(handle, Qt::LeftButton, {}, onLogo(0, {10, 10}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readFile(recorded).size() >= url.size() + shared.size() + 2; }, 5000));
    QTest::qWait(200); // a second start of a double-click would show by now
    EXPECT_EQ(readFile(recorded), url + "\n" + shared + "\n");
}

TEST_F(GridTest, TheKeysMoveTheFrameAsTheLauncherDecides)
{
    // E's logo never arrives intact: a tile is framed as a logo is.
    const QColor colours[] = {Qt::red,  Qt::green,   Qt::blue, Qt::yellow,
                              Qt::cyan, Qt::magenta, Qt::gray, Qt::darkRed};
    std::vector<TestStation> stations;
    for (std::size_t i = 0; i < test::kMoveStations; ++i)
        stations.push_back({std::string(1, char('A' + i)), "u", colours[i]});
    publish(stations);
    server.put("/logos/" + digestTextOf(jpeg(Qt::cyan)) + ".jpg", "not the logo");
    writeServerSettings(test::kMoveColumns, 3, "");
    startActive();
    ASSERT_EQ(shown().size(), test::kMoveStations - 1);
    ASSERT_TRUE(model()->isShown(test::kMoveStations - 1));

    const auto keyOf = [](GridMove move) -> std::pair<Qt::Key, Qt::KeyboardModifiers> {
        switch (move) {
        case GridMove::Left:
            return {Qt::Key_Left, Qt::NoModifier};
        case GridMove::Right:
            return {Qt::Key_Right, Qt::NoModifier};
        case GridMove::Up:
            return {Qt::Key_Up, Qt::NoModifier};
        case GridMove::Down:
            return {Qt::Key_Down, Qt::NoModifier};
        case GridMove::Next:
            return {Qt::Key_Tab, Qt::NoModifier};
        case GridMove::Previous:
            break;
        }
        return {Qt::Key_Tab, Qt::ShiftModifier};
    };
    // The first case starts as the window shows, each other one from a click
    // in the gap between two cells, which takes the frame away.
    const QPoint gap = viewport().mapTo(&window, QPoint(195, 80));
    bool first = true;
    for (const test::GridMoveCase& c : test::gridMoveCases()) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false))
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, gap);
        ASSERT_EQ(framedStation(), "");
        for (const test::GridMoveStep& step : c.steps) {
            const auto [key, modifiers] = keyOf(step.move);
            press(key, modifiers);
            EXPECT_EQ(framedStation(), std::string(1, step.framed)) << "move " << int(step.move);
        }
    }
}

TEST_F(GridTest, EnterOrSpaceStartsOnePlayerOnTheFramedStationPerPress)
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
        QTest::simulateEvent(handle, true, key, modifiers, QString(), false);
        for (int repeat = 0; repeat < 3; ++repeat) {
            QTest::simulateEvent(handle, false, key, modifiers, QString(), true);
            QTest::simulateEvent(handle, true, key, modifiers, QString(), true);
        }
        QTest::simulateEvent(handle, false, key, modifiers, QString(), false);
    };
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

TEST_F(GridTest, TheFramedLogoIsScrolledIntoViewAndTheScrollingKeysLeaveIt)
{
    // Twenty columns of five rows, in a window of three rows and no wider
    // than the screen: the grid scrolls both ways.
    std::vector<TestStation> stations;
    for (int i = 0; i < 100; ++i)
        stations.push_back({"S" + std::to_string(i), "u", i % 2 ? Qt::red : Qt::green});
    publish(stations);
    writeServerSettings(20, 3, "");
    startActive();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view().verticalScrollBar()->isVisible() && view().horizontalScrollBar()->isVisible();
    }));
    const auto inView = [&](const std::string& name) {
        return viewport().rect().contains(logoRect(stationNamed(name)));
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
    for (const Step& step : steps)
        for (int i = 0; i < step.count; ++i) {
            press(step.key, step.modifiers);
            const std::string framed = framedStation();
            ASSERT_FALSE(framed.empty());
            EXPECT_TRUE(inView(framed)) << framed;
        }
    EXPECT_EQ(framedStation(), "S0");

    // The scrolling keys leave the frame where it is.
    QScrollBar& across = *view().horizontalScrollBar();
    QScrollBar& down = *view().verticalScrollBar();
    across.setValue(100);
    down.setValue(10);
    press(Qt::Key_Home);
    EXPECT_EQ(std::pair(across.value(), down.value()), std::pair(0, 0));
    press(Qt::Key_PageDown);
    EXPECT_EQ(down.value(), std::min(viewport().height(), down.maximum()));
    across.setValue(100);
    press(Qt::Key_End);
    EXPECT_EQ(std::pair(across.value(), down.value()), std::pair(100, down.maximum()));
    press(Qt::Key_PageUp);
    EXPECT_EQ(down.value(), std::max(0, down.maximum() - viewport().height()));
    EXPECT_EQ(framedStation(), "S0");
}

TEST_F(GridTest, AClickLeavesNoLogoFramed)
{
    publish({{"A", "http://radio.example/a", Qt::red}, {"B", "http://radio.example/b", Qt::green}});
    writeServerSettings(2, 1, "");
    recordPlayers();
    startActive();
    const QImage untouched = window.grab().toImage();
    QWindow* handle = window.windowHandle();
    const auto click = [&](const std::string& name) {
        QTest::mouseClick(handle, Qt::LeftButton, {}, onLogo(stationNamed(name)));
    };

    click("A");
    EXPECT_EQ(framedStation(), "");
    // A plays now, and is marked so; a frame would show besides.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.grab().toImage() != untouched; }));
    const QImage playing = window.grab().toImage();

    // A logo the keyboard framed loses the frame to a click on another.
    press(Qt::Key_Tab);
    ASSERT_EQ(framedStation(), "A");
    EXPECT_NE(window.grab().toImage(), playing);
    click("B");
    EXPECT_EQ(framedStation(), "");
    click("A");
    EXPECT_EQ(framedStation(), "");
    EXPECT_EQ(window.grab().toImage(), playing);
}
