// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's cells as they are painted and used: where each logo stands and
// how much of it shows, what the model gives the painting and where it gets
// it, clicks, keys, the frame, tooltips and names.
#include "ui/StationView.h"

#include "support/linux/FileOpens.h"
#include "support/linux/GridHarness.h"
#include "support/linux/JpegSamples.h"
#include "support/linux/LauncherFixture.h"
#include "ui/LogoImages.h"
#include "ui/MessageBoxes.h"
#include "ui/StationModel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace quelmor;
namespace js = jpegsamples;

namespace {

const QColor background = GridHarness::kBackground;
const QColor red(220, 20, 30);
const QColor blue(20, 40, 200);
const QColor green(30, 180, 60);
const QColor yellow(230, 210, 40);

TEST(StationGridTest, EachCellStandsWhereItsStationIndexPutsIt)
{
    // Two columns; the third station has no logo and leaves a gap.
    const std::vector<HarnessStation> stations = {{"A", "a", js::solid(192, 64, red)},
                                                  {"B", "b", js::solid(192, 64, green)},
                                                  {"C", "c", ""},
                                                  {"D", "d", js::solid(192, 64, blue)},
                                                  {"E", "e", js::solid(192, 64, yellow)}};
    GridHarness grid(stations, 2);
    grid.window.resize(400, 220);
    grid.view->resize(grid.window.size());
    const QImage screen = grid.window.grab().toImage();
    struct Cell
    {
        QPoint at;
        QColor colour;
    };
    // Station i's logo from (i mod 2 * 195 + 2, i div 2 * 67 + 2), 192 by 64;
    // C's is a tile, the face of a button with a border.
    const QColor tile = grid.view->palette().color(QPalette::Button);
    const Cell cells[] = {
        {{2, 2}, red}, {{197, 2}, green}, {{2, 69}, tile}, {{197, 69}, blue}, {{2, 136}, yellow}};
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.at.x() * 1000 + cell.at.y());
        const QRect logo(cell.at, QSize(192, 64));
        const QRect inner = logo.adjusted(1, 1, -1, -1);
        for (const QPoint inside : {inner.topLeft(), inner.bottomRight(), inner.center()})
            EXPECT_TRUE(js::near(screen.pixelColor(inside), cell.colour));
        // The gaps around every logo show the window.
        for (const QPoint outside :
             {logo.topLeft() - QPoint(1, 1), logo.bottomRight() + QPoint(1, 1)})
            EXPECT_TRUE(js::near(screen.pixelColor(outside), background));
    }
    // And the cells are where the view says, taking clicks only on their logos.
    EXPECT_EQ(grid.view->indexAt(QPoint(197, 69)), grid.model->indexOf(3));
    EXPECT_EQ(grid.view->indexAt(QPoint(196, 69)), QModelIndex());
    EXPECT_EQ(grid.view->indexAt(QPoint(2, 135)), QModelIndex());
    // C has no logo, and its tile takes clicks as a logo does.
    EXPECT_EQ(grid.view->indexAt(QPoint(2, 69)), grid.model->indexOf(2));
    EXPECT_TRUE(grid.model->flags(grid.model->indexOf(2)).testFlag(Qt::ItemIsEnabled));
}

TEST(StationGridTest, DrawsThePictureAtNaturalSizeFromTheTopLeftCutOffAtItsBounds)
{
    struct Case
    {
        const char* name;
        std::string jpeg;
        std::vector<std::pair<QPoint, QColor>> expected; // in logo coordinates
    };
    const Case cases[] = {
        {"300 by 100 shows its top-left 192 by 64",
         js::corner(300, 100, 192, 64, red, blue),
         {{{0, 0}, red},
          {{191, 0}, red},
          {{0, 63}, red},
          {{191, 63}, red},
          // Beyond the logo the window shows, not the rest of the picture.
          {{196, 10}, background},
          {{10, 66}, background}}},
        {"100 by 40 leaves the rest of the cell to the window",
         js::solid(100, 40, green),
         {{{0, 0}, green},
          {{99, 39}, green},
          {{100, 0}, background},
          {{0, 40}, background},
          {{191, 63}, background}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridHarness grid({{"Station", "http://radio.example/", c.jpeg}});
        EXPECT_EQ(grid.view->viewport()->cursor().shape(), Qt::ArrowCursor);
        const QImage screen = grid.window.grab().toImage();
        for (const auto& [point, colour] : c.expected)
            EXPECT_TRUE(js::near(GridHarness::shownAt(screen, point), colour))
                << point.x() << "," << point.y() << ": "
                << GridHarness::shownAt(screen, point).name().toStdString();
    }
}

// Damaged picture data is found by the worker that decodes the logo, and
// told once, however often the logo is painted or decoded again.
TEST(StationGridTest, AnErrorInThePictureDataIsToldOnceFromTheDecoding)
{
    struct Case
    {
        const char* name;
        std::string jpeg;
        bool told;
        QColor shownAtTopLeft; // invalid: a tile
    };
    const std::string valid = js::corner(300, 100, 192, 64, red, blue);
    const Case cases[] = {
        {"nothing decoded: a tile", js::withUndefinedTables(valid), true, QColor()},
        {"every row decoded: the picture shown",
         js::withSecondFrameAtEnd(js::corner(192, 64, 192, 64, red, blue)), true, red},
        // Only the part the logo shows is decoded, so what lies past it is never read.
        {"an error past the part shown: not decoded, not told", js::withSecondFrameAtEnd(valid),
         false, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridHarness grid({{"Station", "http://radio.example/", c.jpeg}});
        const std::string digest = grid.model->stations()[0].logoDigest;
        EXPECT_EQ(grid.damaged,
                  c.told ? std::vector<std::string>{digest} : std::vector<std::string>{});
        const QColor atTopLeft = c.shownAtTopLeft.isValid()
                                     ? c.shownAtTopLeft
                                     : grid.view->palette().color(QPalette::Button);
        EXPECT_TRUE(
            js::near(GridHarness::shownAt(grid.window.grab().toImage(), {1, 1}), atTopLeft));

        // Decoded again, as for a cell that comes into view anew.
        bool remade = false;
        QObject::connect(grid.checks.get(), &LogoChecks::imagesMade, [&] { remade = true; });
        grid.checks->remake({digest});
        ASSERT_TRUE(QTest::qWaitFor([&] { return remade; }, 5000));
        EXPECT_EQ(grid.damaged.size(), c.told ? 1u : 0u);
        EXPECT_TRUE(
            js::near(GridHarness::shownAt(grid.window.grab().toImage(), {1, 1}), atTopLeft));
    }
}

// The delegate paints what the model gives, whatever the logo files hold: a
// logo's image as the model has it, a tile with the name the model gives
// when it has no logo to show, and nothing while an image is on its way.
TEST(StationGridTest, PaintsThePixelsTheModelGives)
{
    GridHarness grid({{"Logo", "http://logo/", js::solid(192, 64, red)},
                      {"Also a logo", "http://other/", js::solid(192, 64, green)}});
    const std::string first = grid.model->stations()[0].logoDigest;
    const std::string second = grid.model->stations()[1].logoDigest;
    QImage given(100, 40, QImage::Format_RGB32);
    given.fill(blue);
    given.setPixelColor(99, 39, yellow);
    grid.model->takeImages({{first, given}, {second, QImage()}});

    const QImage screen = grid.window.grab().toImage();
    const std::pair<QPoint, QColor> expected[] = {
        {{0, 0}, blue},
        {{98, 38}, blue},
        {{99, 39}, yellow},
        // Past the image the window shows, not the rest of the logo file's.
        {{100, 0}, background},
        {{0, 40}, background},
        {{191, 63}, background},
    };
    for (const auto& [point, colour] : expected)
        EXPECT_TRUE(js::near(GridHarness::shownAt(screen, point), colour))
            << point.x() << "," << point.y() << ": "
            << GridHarness::shownAt(screen, point).name().toStdString();
    // The second logo has no image to show after all: its station is a tile,
    // named as the model names it.
    const QModelIndex tile = grid.model->indexOf(1);
    EXPECT_FALSE(tile.data(StationModel::HasLogoRole).toBool());
    EXPECT_EQ(tile.data(Qt::DisplayRole).toString(), QStringLiteral("Also a logo"));
    EXPECT_EQ(GridHarness::shownAt(screen, {150, 0}, 1).rgb(),
              grid.view->palette().color(QPalette::Mid).rgb());
    EXPECT_EQ(GridHarness::shownAt(screen, {150, 30}, 1).rgb(),
              grid.view->palette().color(QPalette::Button).rgb());
}

// The logos shown are painted from the images their checks made: a file
// changed, replaced or removed afterwards is not read again, and changes
// nothing painted.
TEST(StationGridTest, ALogoFileChangedAfterItsCheckChangesNothingPainted)
{
    GridHarness grid({{"Changed", "http://a/", js::solid(192, 64, red)},
                      {"Removed", "http://b/", js::solid(192, 64, green)},
                      {"Replaced", "http://c/", js::solid(192, 64, blue)}});
    grid.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.window));
    grid.folder.write("images/" + grid.model->stations()[0].logoDigest + ".jpg", "spoiled");
    std::filesystem::remove(grid.logoFile(1));
    std::filesystem::rename(grid.folder.write("images/new", js::solid(192, 64, yellow)),
                            grid.logoFile(2));
    FileOpens opens(grid.folder.path("images"));

    for (int paint = 0; paint < 3; ++paint) {
        grid.window.resize(grid.window.width() + 1, grid.window.height());
        grid.view->resize(grid.window.size());
        QTest::qWait(20);
        const QImage screen = grid.window.grab().toImage();
        const QColor colours[] = {red, green, blue};
        for (std::size_t station = 0; station < 3; ++station)
            EXPECT_TRUE(js::near(GridHarness::shownAt(screen, {96, 32}, station), colours[station]))
                << "station " << station << ", paint " << paint;
    }
    EXPECT_TRUE(opens.counts().empty());
}

// A catalogue of thousands of stations decodes only its first cells with
// their checks. A cell scrolled into view far down is not decoded in the
// paint: it stays empty while a worker reads, checks and decodes its logo,
// and shows the logo when it comes.
TEST(StationGridTest, ACellScrolledIntoViewFarDownIsDecodedApartFromThePaint)
{
    constexpr std::size_t kStations = 3000;
    const std::string shared = js::solid(192, 64, green);
    std::vector<HarnessStation> stations(kStations, {"Shared", "http://shared/", shared});
    stations.back() = {"Last", "http://last/", js::corner(192, 64, 96, 32, red, yellow)};
    GridHarness grid(stations, 1, [](std::size_t station) { return station < 4; });
    grid.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.window));
    const std::string lastFile = std::filesystem::path(grid.logoFile(kStations - 1)).filename();
    FileOpens opens(grid.folder.path("images"));

    grid.view->scrollToBottom();
    const QModelIndex last = grid.model->indexOf(kStations - 1);
    ASSERT_TRUE(grid.view->viewport()->rect().contains(grid.view->visualRect(last)));
    const QPoint inLast = grid.view->viewport()->mapTo(
        &grid.window, grid.view->visualRect(last).topLeft() + QPoint(2 + 20, 2 + 10));
    const QImage painted = grid.window.grab().toImage();
    EXPECT_EQ(painted.pixelColor(inLast), background);
    EXPECT_EQ(opens.of(lastFile), 0);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return js::near(grid.window.grab().toImage().pixelColor(inLast), red); }, 5000));
    EXPECT_TRUE(
        js::near(grid.window.grab().toImage().pixelColor(inLast + QPoint(100, 40)), yellow));
    // Read once, for the image; the shared logo stays held.
    EXPECT_EQ(opens.counts(), (std::map<std::string, int>{{lastFile, 1}}));
}

TEST(StationGridTest, ALeftPressReleasedOnTheSameLogoIsOneClick)
{
    struct Step
    {
        QTest::MouseAction action;
        Qt::MouseButton button;
        QPoint at; // in the first logo's coordinates
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int clicks;
    };
    const QPoint onPicture(10, 10);
    const QPoint pastPicture(180, 60); // inside the logo, beyond the 100 by 40 picture
    const QPoint inTheGap(193, 10);    // between the first logo and the second
    const QPoint onTheSecond(200, 10);
    const QPoint outside(250, 100);
    const Case cases[] = {
        {"click on the picture", {{QTest::MouseClick, Qt::LeftButton, onPicture}}, 1},
        {"click where the picture does not reach",
         {{QTest::MouseClick, Qt::LeftButton, pastPicture}},
         1},
        {"click in the gap beside the logo", {{QTest::MouseClick, Qt::LeftButton, inTheGap}}, 0},
        {"press inside, release outside",
         {{QTest::MousePress, Qt::LeftButton, onPicture},
          {QTest::MouseRelease, Qt::LeftButton, outside}},
         0},
        {"press inside, release on another logo",
         {{QTest::MousePress, Qt::LeftButton, onPicture},
          {QTest::MouseRelease, Qt::LeftButton, onTheSecond}},
         0},
        {"press outside, release inside",
         {{QTest::MousePress, Qt::LeftButton, outside},
          {QTest::MouseRelease, Qt::LeftButton, onPicture}},
         0},
        {"double-click", {{QTest::MouseDClick, Qt::LeftButton, onPicture}}, 1},
        {"two single clicks",
         {{QTest::MouseClick, Qt::LeftButton, onPicture},
          {QTest::MouseClick, Qt::LeftButton, pastPicture}},
         2},
        {"right click", {{QTest::MouseClick, Qt::RightButton, onPicture}}, 0},
        {"middle click", {{QTest::MouseClick, Qt::MiddleButton, onPicture}}, 0},
        {"right double-click", {{QTest::MouseDClick, Qt::RightButton, onPicture}}, 0},
    };
    GridHarness grid({{"First", "http://first/", js::solid(100, 40, green)},
                      {"Second", "http://second/", js::solid(192, 64, red)}});
    grid.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.window));
    QWindow* handle = grid.window.windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.chosen.clear();
        for (const Step& step : c.steps) {
            const QPoint where = grid.at(0, step.at);
            switch (step.action) {
            case QTest::MousePress:
                QTest::mousePress(handle, step.button, {}, where);
                break;
            case QTest::MouseRelease:
                QTest::mouseRelease(handle, step.button, {}, where);
                break;
            case QTest::MouseDClick:
                QTest::mouseDClick(handle, step.button, {}, where);
                break;
            default:
                QTest::mouseClick(handle, step.button, {}, where);
            }
        }
        QTest::qWait(10);
        EXPECT_EQ(grid.chosen, std::vector<std::string>(std::size_t(c.clicks), "First"));
    }
}

// Two logos side by side, the window active and the first logo framed.
class TwoLogos : public GridHarness
{
public:
    TwoLogos()
        : GridHarness({{"First", "http://first/", js::solid(192, 64, green)},
                       {"Second", "http://second/", js::solid(192, 64, green)}})
    {}

    bool ready()
    {
        if (!showActive())
            return false;
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(model->indexOf(0));
        return view->hasFocus();
    }
};

TEST(StationGridTest, EnterOrSpaceChoosesTheFramedLogoOncePerPress)
{
    struct Key
    {
        bool press;
        Qt::Key key;
        bool repeat = false;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case
    {
        const char* name;
        std::vector<Key> keys;
        std::vector<std::string> chosen;
    };
    // A key held down repeats its press, and on X11 its release too.
    const Key repeatedPress{true, Qt::Key_Space, true};
    const Key repeatedRelease{false, Qt::Key_Space, true};
    const Case cases[] = {
        {"Return", {{true, Qt::Key_Return}, {false, Qt::Key_Return}}, {"First"}},
        {"Enter on the keypad",
         {{true, Qt::Key_Enter, false, Qt::KeypadModifier},
          {false, Qt::Key_Enter, false, Qt::KeypadModifier}},
         {"First"}},
        {"Return held down",
         {{true, Qt::Key_Return},
          {true, Qt::Key_Return, true},
          {true, Qt::Key_Return, true},
          {false, Qt::Key_Return}},
         {"First"}},
        {"Space pressed and not yet let go", {{true, Qt::Key_Space}}, {}},
        {"Space pressed and let go", {{true, Qt::Key_Space}, {false, Qt::Key_Space}}, {"First"}},
        {"Space held down",
         {{true, Qt::Key_Space},
          repeatedRelease,
          repeatedPress,
          repeatedRelease,
          repeatedPress,
          {false, Qt::Key_Space}},
         {"First"}},
        {"Tab, then Space on the next logo",
         {{true, Qt::Key_Tab}, {false, Qt::Key_Tab}, {true, Qt::Key_Space}, {false, Qt::Key_Space}},
         {"Second"}},
        {"Space let go on another logo than it was pressed on, either way",
         {{true, Qt::Key_Space},
          {true, Qt::Key_Tab},
          {false, Qt::Key_Tab},
          {false, Qt::Key_Space},
          {true, Qt::Key_Space},
          {true, Qt::Key_Tab, false, Qt::ShiftModifier},
          {false, Qt::Key_Tab, false, Qt::ShiftModifier},
          {false, Qt::Key_Space}},
         {}},
        {"other keys",
         {{true, Qt::Key_A}, {false, Qt::Key_A}, {true, Qt::Key_Escape}, {false, Qt::Key_Escape}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLogos logos;
        ASSERT_TRUE(logos.ready());
        for (const Key& key : c.keys)
            QTest::simulateEvent(logos.window.windowHandle(), key.press, key.key, key.modifiers,
                                 QString(), key.repeat);
        QTest::qWait(10);
        EXPECT_EQ(logos.chosen, c.chosen);
    }
}

TEST(StationGridTest, OnlyTheFramedLogoIsFramedAndOnlyWhileTheGridHasTheFocus)
{
    TwoLogos logos;
    ASSERT_TRUE(logos.ready());
    logos.view->setCurrentIndex({});
    const QImage unframed = logos.window.grab().toImage();
    logos.view->setCurrentIndex(logos.model->indexOf(0));
    const QImage framed = logos.window.grab().toImage();

    const QColor highlight = logos.view->palette().color(QPalette::Highlight);
    const QColor highlightedText = logos.view->palette().color(QPalette::HighlightedText);
    const std::pair<QPoint, QColor> expected[] = {
        // Two lines of the highlight round the edge, one of its text colour inside
        {{0, 0}, highlight},
        {{1, 1}, highlight},
        {{191, 63}, highlight},
        {{190, 62}, highlight},
        {{96, 0}, highlight},
        {{0, 32}, highlight},
        {{2, 2}, highlightedText},
        {{189, 61}, highlightedText},
        {{96, 2}, highlightedText},
        // and the picture within.
        {{3, 3}, green},
        {{96, 32}, green},
        {{188, 60}, green},
    };
    for (const auto& [point, colour] : expected) {
        const QColor shown = GridHarness::shownAt(framed, point);
        EXPECT_TRUE(js::near(shown, colour))
            << point.x() << "," << point.y() << ": " << shown.name().toStdString();
    }
    // The gap between the cells and the other logo stay as they were.
    const QRect untouched(194, 0, 206, 200);
    EXPECT_EQ(framed.copy(untouched), unframed.copy(untouched));

    logos.view->clearFocus();
    EXPECT_EQ(logos.window.grab().toImage(), unframed);
}

// A station without a logo is a tile: it takes clicks, the keyboard's
// frame, and has the station's name as its tooltip and for assistive tools.
TEST(StationGridTest, ATileIsPlayedFramedAndNamedAsALogoIs)
{
    GridHarness grid({{"Logo", "http://logo/", js::solid(192, 64, green)},
                      {"No <b>logo</b>", "http://tile/", ""}});
    ASSERT_TRUE(grid.showActive());
    QTest::mouseClick(grid.window.windowHandle(), Qt::LeftButton, {}, grid.at(1, {150, 50}));
    EXPECT_EQ(grid.chosen, std::vector<std::string>{"No <b>logo</b>"});

    grid.view->setFocus(Qt::TabFocusReason);
    const QImage unframed = grid.window.grab().toImage();
    QTest::keyClick(grid.window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(grid.window.windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(grid.model->stationAt(grid.view->currentIndex()), 1u);
    const QImage framed = grid.window.grab().toImage();
    EXPECT_EQ(GridHarness::shownAt(framed, {0, 0}, 1),
              grid.view->palette().color(QPalette::Highlight));
    EXPECT_NE(GridHarness::shownAt(unframed, {0, 0}, 1),
              grid.view->palette().color(QPalette::Highlight));
    QTest::keyClick(grid.window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(grid.chosen.size(), 2u);

    const QModelIndex tile = grid.model->indexOf(1);
    EXPECT_EQ(tile.data(Qt::AccessibleTextRole).toString(), QStringLiteral("No <b>logo</b>"));
    EXPECT_FALSE(tile.data(Qt::ToolTipRole).toString().isEmpty());
}

// The menu of a logo, from the mouse or the menu key, plays its station or
// puts its stream address on the clipboard.
TEST(StationGridTest, TheContextMenuPlaysOrCopiesTheStreamAddress)
{
    GridHarness grid({{"First", "http://first/", js::solid(192, 64, green)},
                      {"Second", "http://second/caf\xe9", ""}});
    ASSERT_TRUE(grid.showActive());
    const auto menuAt = [&](QContextMenuEvent::Reason reason, QPoint at) {
        QWidget* viewport = grid.view->viewport();
        const QPoint local = viewport->mapFrom(&grid.window, at);
        QContextMenuEvent event(reason, local, viewport->mapToGlobal(local));
        QCoreApplication::sendEvent(viewport, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    QMenu* menu = menuAt(QContextMenuEvent::Mouse, grid.at(1, {20, 20}));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Play"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Copy Stream Address"));
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://second/caf\u00e9"));
    EXPECT_TRUE(grid.chosen.empty());

    // The menu key opens the framed logo's menu.
    grid.view->setFocus(Qt::TabFocusReason);
    grid.view->setCurrentIndex(grid.model->indexOf(0));
    menu = menuAt(QContextMenuEvent::Keyboard, QPoint());
    ASSERT_NE(menu, nullptr);
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_EQ(grid.chosen, std::vector<std::string>{"First"});

    // Where there is no logo, there is no menu.
    EXPECT_EQ(menuAt(QContextMenuEvent::Mouse, grid.at(0, {194, 10})), nullptr);
}

// What a tooltip's text reads as on screen: Qt shows one that looks like
// markup as rich text.
QString shownAs(const QString& toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(StationGridTest, TooltipsAndAssistiveToolsNameTheStation)
{
    struct Case
    {
        std::string name; // the catalogue's bytes
        QString shown;
    };
    const Case cases[] = {
        {"Aurora FM", QStringLiteral("Aurora FM")},
        {"H\xc3\xa9lio  Caf\xc3\xa9", QStringLiteral("H\u00e9lio  Caf\u00e9")},
        {"Caf\xe9 & Bar", QStringLiteral("Caf\u00e9 & Bar")}, // Windows-1252
        // Read as plain text, as the status label reads it, in two spaces too.
        {"<b>Rock</b>  <i>Radio</i>", QStringLiteral("<b>Rock</b>  <i>Radio</i>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridHarness grid({{"Before", "u", js::solid(192, 64, red)},
                          {c.name, "http://radio.example/", js::solid(192, 64, green)}});
        grid.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid.window));

        QWidget* viewport = grid.view->viewport();
        const QPoint point = viewport->mapFrom(&grid.window, grid.at(1, {20, 20}));
        QHelpEvent hover(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QCoreApplication::sendEvent(viewport, &hover);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(shownAs(QToolTip::text()), c.shown);
        QToolTip::hideText();

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.view);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->tableInterface(), nullptr);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), c.shown);
    }
}

} // namespace
