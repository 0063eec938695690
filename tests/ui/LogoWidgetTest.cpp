#include "ui/LogoWidget.h"

#include "support/JpegSamples.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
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
    BoxAnswerer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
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

// A logo in the window's first cell, as the grid lays it out.
LogoWidget* addLogo(QWidget& window, const std::string& jpeg)
{
    auto* logo =
        new LogoWidget({"Station", "digest", "http://radio.example/"}, JpegPicture(jpeg), &window);
    logo->setGeometry(logoAt.x(), logoAt.y(), 192, 64);
    return logo;
}

// The window as painted, read in the logo's own coordinates.
QColor shownAt(const QImage& screen, QPoint inLogo)
{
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
        EXPECT_TRUE(logo->isVisibleTo(&window));
        EXPECT_EQ(logo->cursor().shape(), Qt::ArrowCursor);
        const QImage screen = window.grab().toImage();
        for (const auto& [point, colour] : c.expected)
            EXPECT_TRUE(js::near(shownAt(screen, point), colour))
                << point.x() << "," << point.y() << ": "
                << shownAt(screen, point).name().toStdString();
    }
}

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
        BoxAnswerer answerer;
        QWidget window;
        paintBackground(window);
        addLogo(window, c.jpeg);
        QCoreApplication::processEvents();
        EXPECT_TRUE(answerer.texts.empty()) << "reported before it was painted";

        const QImage first = window.grab().toImage();
        EXPECT_TRUE(answerer.texts.empty()) << "a box opened inside the paint";
        if (c.code != 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.empty(); }, 5000));
            EXPECT_EQ(answerer.texts.front(), QStringLiteral("JPEG error #%1.").arg(c.code));
        }
        EXPECT_TRUE(js::near(shownAt(first, {1, 1}), c.shownAtTopLeft));

        const QImage second = window.grab().toImage();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(answerer.texts.size(), c.code != 0 ? 1u : 0u);
        EXPECT_TRUE(js::near(shownAt(second, {1, 1}), c.shownAtTopLeft));
    }
}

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
    const QPoint pastPicture(180, 60); // inside the control, beyond the 100 by 40 picture
    const QPoint outside(250, 100);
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
    QWidget window;
    paintBackground(window);
    LogoWidget* logo = addLogo(window, js::solid(100, 40, green));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> clicked;
        const auto connection =
            QObject::connect(logo, &LogoWidget::clicked, [&clicked](const Station& station) {
                clicked.push_back(station.streamUrl);
            });
        for (const Step& step : c.steps) {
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
        EXPECT_EQ(clicked,
                  std::vector<std::string>(std::size_t(c.clicks), "http://radio.example/"));
    }
}

} // namespace
