/*
 * Puts logo widgets into small windows of their own and checks what they paint, when they report a
 * click and what name they give. The painting tests grab a window into an image and compare single
 * pixels with known colours, which needs no window on screen. The mouse and keyboard tests first
 * show the window and wait for it, then send events to its native handle so that Qt picks the
 * receiving widget. Clicks are gathered from the logo's signal into lists, which are compared with
 * the expected ones.
 */
#include "ui/LogoWidget.h"

#include "support/JpegSamples.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <vector>

using namespace quelmor;
namespace js = jpegsamples;

namespace {

const QColor background(255, 0, 255);
const QColor red(220, 20, 30);
const QColor blue(20, 40, 200);
const QColor green(30, 180, 60);
const QPoint logoAt(2, 2);

// Answers every message box that opens, as a user would, keeping its text.
class BoxAnswerer
{
public:
    // Polls instead of waiting for a call, because a modal box may hold up the code that opened
    // it. Timers also fire in the event loop such a box runs, so it is answered from there and the
    // test goes on.
    BoxAnswerer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when no modal window is open and when it is something other
            // than a message box.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                texts.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start(5);
    }
    std::vector<QString> texts;

private:
    QTimer timer_;
};

// A window in a colour of its own, so that what a logo leaves unpainted shows.
void paintBackground(QWidget& window)
{
    window.resize(400, 200);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

// A logo in one of the window's cells, as the grid lays it out: by default
// in the first.
LogoWidget* addLogo(QWidget& window, const std::string& jpeg,
                    Station station = {"Station", "digest", "http://radio.example/"},
                    QPoint at = logoAt)
{
    // The window is the parent and deletes the logo, so callers may drop the pointer but must not
    // use it after the window is gone.
    auto* logo = new LogoWidget(std::move(station), JpegPicture(jpeg), &window);
    logo->setGeometry(at.x(), at.y(), 192, 64);
    return logo;
}

// The window as painted, read in the logo's own coordinates.
QColor shownAt(const QImage& screen, QPoint inLogo)
{
    // Holds for a logo in the first cell only: (10, 66) in the logo is read at (12, 68) in the
    // window.
    return screen.pixelColor(logoAt + inLogo);
}

TEST(LogoImageTest, DrawsThePictureAtNaturalSizeFromTheTopLeftCutOffAtItsBounds)
{
    struct Case
    {
        const char* name;
        std::string jpeg;
        std::vector<std::pair<QPoint, QColor>> expected; // in logo coordinates
    };
    // The points lie on both sides of each edge. For the small picture (99, 39) is the last pixel
    // painted, while (100, 0) and (0, 40) are the first ones left to the window. A picture
    // stretched or centred in the cell would fail there.
    const Case cases[] = {
        {"300 by 100 shows its top-left 192 by 64",
         js::corner(300, 100, 192, 64, red, blue),
         {{{0, 0}, red},
          {{191, 0}, red},
          {{0, 63}, red},
          {{191, 63}, red},
          // Beyond the control the window shows, not the rest of the picture.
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
        QWidget window;
        paintBackground(window);
        LogoWidget* logo = addLogo(window, c.jpeg);
        // Asks whether the logo would show if its window did, since the window itself is never
        // shown here.
        EXPECT_TRUE(logo->isVisibleTo(&window));
        EXPECT_EQ(logo->cursor().shape(), Qt::ArrowCursor);
        const QImage screen = window.grab().toImage();
        // JPEG does not keep colours exactly, so they are compared for nearness and not for
        // equality.
        for (const auto& [point, colour] : c.expected)
            EXPECT_TRUE(js::near(shownAt(screen, point), colour))
                << point.x() << "," << point.y() << ": "
                << shownAt(screen, point).name().toStdString();
    }
}

// The steps follow one order: nothing before a paint, nothing during it, one report from the event
// loop after it, and no second one after another paint.
TEST(LogoImageTest, AnErrorInThePictureDataIsReportedOnceAfterTheFirstPaint)
{
    struct Case
    {
        const char* name;
        std::string jpeg;
        int code; // 0: nothing to report
        QColor shownAtTopLeft;
    };
    const std::string valid = js::corner(300, 100, 192, 64, red, blue);
    const Case cases[] = {
        {"nothing decoded: nothing shown", js::withUndefinedTables(valid), JERR_NO_HUFF_TABLE,
         background},
        {"every row decoded: the picture shown",
         js::withSecondFrameAtEnd(js::corner(192, 64, 192, 64, red, blue)), JERR_SOF_DUPLICATE,
         red},
        // Only the part the logo shows is decoded, so what lies past it is never read.
        {"an error past the part shown: not decoded, not reported", js::withSecondFrameAtEnd(valid),
         0, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the window and the logo, so that it is already polling when a report comes.
        BoxAnswerer answerer;
        QWidget window;
        paintBackground(window);
        addLogo(window, c.jpeg);
        // Gives a report made on construction its chance to show. None may come, as nothing has
        // been painted yet.
        QCoreApplication::processEvents();
        EXPECT_TRUE(answerer.texts.empty()) << "reported before it was painted";

        // grab paints before it returns. A box opened inside the paint would have been answered by
        // then, and its text would be in the list.
        const QImage first = window.grab().toImage();
        EXPECT_TRUE(answerer.texts.empty()) << "a box opened inside the paint";
        if (c.code != 0) {
            // The report needs the event loop to run, which this wait does. A case with code 0 has
            // nothing to wait for.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.empty(); }, 5000));
            EXPECT_EQ(answerer.texts.front(), QStringLiteral("JPEG error #%1.").arg(c.code));
        }
        EXPECT_TRUE(js::near(shownAt(first, {1, 1}), c.shownAtTopLeft));

        // A second paint of the same broken data, which must show the same picture without telling
        // of the error again.
        const QImage second = window.grab().toImage();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Exactly one text where there is an error and none otherwise, counted over both paints.
        EXPECT_EQ(answerer.texts.size(), c.code != 0 ? 1u : 0u);
        EXPECT_TRUE(js::near(shownAt(second, {1, 1}), c.shownAtTopLeft));
    }
}

// The whole control takes clicks, also where a smaller picture leaves it empty, but only with the
// left button and only if press and release both fall inside it.
TEST(LogoImageTest, ALeftPressReleasedInsideIsOneClick)
{
    struct Step
    {
        QTest::MouseAction action;
        Qt::MouseButton button;
        QPoint at; // in logo coordinates
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int clicks;
    };
    const QPoint onPicture(10, 10);
    // The picture ends at (99, 39) and the control at (191, 63), so this point tests the area
    // between.
    const QPoint pastPicture(180, 60); // inside the control, beyond the 100 by 40 picture
    const QPoint outside(250, 100);
    // A double-click counts once, while two single clicks count twice. The two points of the
    // latter lie far apart, so that they cannot pass for a double-click.
    const Case cases[] = {
        {"click on the picture", {{QTest::MouseClick, Qt::LeftButton, onPicture}}, 1},
        {"click where the picture does not reach",
         {{QTest::MouseClick, Qt::LeftButton, pastPicture}},
         1},
        {"press inside, release outside",
         {{QTest::MousePress, Qt::LeftButton, onPicture},
          {QTest::MouseRelease, Qt::LeftButton, outside}},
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
    // One window and one logo serve all cases, so each case must leave no button pressed and no
    // connection behind.
    QWidget window;
    paintBackground(window);
    LogoWidget* logo = addLogo(window, js::solid(100, 40, green));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> clicked;
        // Kept so that it can be undone: the lambda refers to this case's list, which is gone when
        // the next case clicks.
        const auto connection =
            QObject::connect(logo, &LogoWidget::clicked, [&clicked](const Station& station) {
                clicked.push_back(station.streamUrl);
            });
        for (const Step& step : c.steps) {
            // Events on the native window need window coordinates. The outside point becomes (252,
            // 102), still within the window of 400 by 200 but off the logo.
            const QPoint where = logo->mapTo(&window, step.at);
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
        QCoreApplication::processEvents();
        QObject::disconnect(connection);
        // As many copies of the stream URL as clicks are expected, so 0 gives an empty list. The
        // URL is the one addLogo gives by default.
        EXPECT_EQ(clicked,
                  std::vector<std::string>(std::size_t(c.clicks), "http://radio.example/"));
    }
}

// Two logos side by side in a window of their own, keeping the names of the
// stations clicked; ready once the window is active and the first logo has
// the focus.
class TwoLogos
{
public:
    TwoLogos()
    {
        paintBackground(window);
        first = addLogo(window, js::solid(192, 64, green), {"First", "d", "http://first/"});
        // Starts at 2 + 192 + 3 = 197, which leaves the same gap of three pixels as in the grid.
        second =
            addLogo(window, js::solid(192, 64, green), {"Second", "d", "http://second/"}, {197, 2});
        for (LogoWidget* logo : {first, second})
            QObject::connect(logo, &LogoWidget::clicked,
                             [this](const Station& station) { clicked.push_back(station.name); });
        window.show();
    }

    // Call it before sending keys and check its result. A widget gets the focus only in an active
    // window, so the order is to wait first and to set the focus then.
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        first->setFocus(Qt::TabFocusReason);
        return first->hasFocus();
    }

    QWidget window;
    LogoWidget* first = nullptr;
    LogoWidget* second = nullptr;
    std::vector<std::string> clicked;
};

TEST(LogoKeysTest, EnterOrSpaceClicksTheFocusedLogoOncePerPress)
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
        std::vector<std::string> clicked;
    };
    // A key held down repeats its press, and on X11 its release too.
    const Key repeatedPress{true, Qt::Key_Space, true};
    const Key repeatedRelease{false, Qt::Key_Space, true};
    // Return and Enter click on the press, Space on the release, and events marked as repeats
    // count for neither. Without that last rule Space held down would click three times here, at
    // two repeated releases and the real one.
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
        // New for each case, because some leave Space pressed or the focus on the second logo.
        TwoLogos logos;
        ASSERT_TRUE(logos.ready());
        // Sent to the window and not to a logo, so that after a Tab the next key goes to the logo
        // that has the focus by then.
        for (const Key& key : c.keys)
            QTest::simulateEvent(logos.window.windowHandle(), key.press, key.key, key.modifiers,
                                 QString(), key.repeat);
        QCoreApplication::processEvents();
        EXPECT_EQ(logos.clicked, c.clicked);
    }
}

TEST(LogoKeysTest, OnlyTheFocusedLogoIsFramedAndOnlyWhileFocused)
{
    TwoLogos logos;
    ASSERT_TRUE(logos.ready());
    // ready() leaves the first logo focused, so the focus is taken away again for the picture to
    // compare with.
    logos.first->clearFocus();
    const QImage unfocused = logos.window.grab().toImage();
    logos.first->setFocus(Qt::TabFocusReason);
    const QImage focused = logos.window.grab().toImage();

    // Taken from the logo's own palette, so the test holds with whatever colours the desktop has
    // set.
    const QColor highlight = logos.first->palette().color(QPalette::Highlight);
    const QColor highlightedText = logos.first->palette().color(QPalette::HighlightedText);
    // The frame is three pixels deep: 0 and 1 in the highlight, 2 in its text colour, and the
    // picture from 3 on. Counted from the far corner these are 191 and 190, 189, and 188.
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
        const QColor shown = shownAt(focused, point);
        EXPECT_TRUE(js::near(shown, colour))
            << point.x() << "," << point.y() << ": " << shown.name().toStdString();
    }
    // The gap between the cells and the other logo stay as they were.
    const QRect untouched(194, 0, 206, 200);
    // The first logo covers the columns 2 to 193 of the window, so everything from 194 to the
    // right edge at 400 must be the same in both pictures, pixel for pixel.
    EXPECT_EQ(focused.copy(untouched), unfocused.copy(untouched));

    logos.first->clearFocus();
    // The frame must go without a trace, so the whole window is compared here and not just some
    // points.
    EXPECT_EQ(logos.window.grab().toImage(), unfocused);
}

// What a tooltip's text reads as on screen: Qt shows one that looks like
// markup as rich text.
QString shownAs(const QString& toolTip)
{
    // Text without markup is shown as it stands, so nothing needs converting.
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    // HTML runs several spaces together into one, so a name with two spaces survives this only if
    // the tooltip was written to keep them. toPlainText gives non-breaking spaces back as ordinary
    // ones.
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

TEST(LogoNameTest, TooltipsAndAssistiveToolsNameTheStationAndCanPressIt)
{
    struct Case
    {
        std::string name; // the catalogue's bytes
        QString shown;
    };
    // The bytes are read as UTF-8 where they are valid: "\xc3\xa9" is one letter. A lone "\xe9"
    // followed by a space is not valid UTF-8 and is read as Windows-1252, which gives the same
    // letter.
    const Case cases[] = {
        {"Aurora FM", QStringLiteral("Aurora FM")},
        {"H\xc3\xa9lio  Caf\xc3\xa9", QStringLiteral("H\u00e9lio  Caf\u00e9")},
        {"Caf\xe9 & Bar", QStringLiteral("Caf\u00e9 & Bar")}, // Windows-1252
        // Read as plain text, as the status label reads it, in two spaces too.
        {"<b>Rock</b>  <i>Radio</i>", QStringLiteral("<b>Rock</b>  <i>Radio</i>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        paintBackground(window);
        LogoWidget* logo =
            addLogo(window, js::solid(192, 64, green), {c.name, "d", "http://radio.example/"});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        // Sent straight to the logo, so the test need not wait for the pointer to rest. The event
        // wants the same point twice, in the logo's coordinates and in those of the screen.
        QHelpEvent hover(QEvent::ToolTip, QPoint(20, 20), logo->mapToGlobal(QPoint(20, 20)));
        QCoreApplication::sendEvent(logo, &hover);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(shownAs(QToolTip::text()), c.shown);
        QToolTip::hideText();

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(logo);
        ASSERT_NE(accessible, nullptr);
        // The name for assistive tools is plain text, so it is compared directly and must not
        // carry the markup a tooltip may need.
        EXPECT_EQ(accessible->text(QAccessible::Name), c.shown);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        std::vector<std::string> clicked;
        QObject::connect(logo, &LogoWidget::clicked,
                         [&clicked](const Station& station) { clicked.push_back(station.name); });
        ASSERT_NE(accessible->actionInterface(), nullptr);
        // The action clicks before it returns, so the list can be compared without running the
        // event loop.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The signal carries the station with the catalogue's bytes unchanged, not the text made
        // from them for showing.
        EXPECT_EQ(clicked, std::vector<std::string>{c.name});
    }
}

} // namespace
