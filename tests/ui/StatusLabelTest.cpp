// SPDX-License-Identifier: GPL-3.0-or-later
// The status line at the display's pace: the first text of a frame is taken
// at once and painted at the next turn, later ones wait for the next frame,
// and the latest wins.
#include "ui/StatusLabel.h"

#include "support/linux/WindowStart.h"

#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelmor;

namespace {

class StatusLabelTest : public ::testing::Test
{
protected:
    StatusLabelTest()
    {
        label.resize(185, 17);
        label.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&label));
        QTest::qWait(int((frame() * 2).count())); // a frame since the first paint
        painted.texts.clear();
    }

    std::chrono::milliseconds frame() const
    {
        const qreal rate = label.screen() ? label.screen()->refreshRate() : 0;
        return std::chrono::milliseconds(rate >= 1 ? qRound64(1000 / rate) : 16);
    }

    std::string lastPainted() const { return painted.texts.empty() ? "" : painted.texts.back(); }

    StatusLabel label;
    PaintedTexts painted{label};
};

} // namespace

TEST_F(StatusLabelTest, TheFirstTextOfAFrameIsTakenAtOnceAndPaintedAtTheNextTurn)
{
    label.showPaced("Checking for updates");
    EXPECT_EQ(label.text(), QStringLiteral("Checking for updates"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastPainted() == "Checking for updates"; }, 1000));
    EXPECT_EQ(painted.texts, std::vector<std::string>{"Checking for updates"});
}

TEST_F(StatusLabelTest, TextsOfOneTurnShowOnlyTheLatest)
{
    label.showPaced("Processing A");
    label.showPaced("Fetching A");
    label.showPaced("Processing B");
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastPainted() == "Processing B"; }, 1000));
    EXPECT_EQ(painted.texts, std::vector<std::string>{"Processing B"});
}

TEST_F(StatusLabelTest, LaterTextsOfTheFrameWaitForTheNextAndTheLatestWins)
{
    // The texts must come within one frame of the first one's paint; a
    // machine busy enough to hold this thread for a frame gets another try.
    for (int attempt = 0; attempt < 20; ++attempt) {
        label.flush(); // what an attempt before left pending
        QTest::qWait(int((frame() * 2).count()));
        painted.texts.clear();
        label.showPaced("Processing A");
        if (!QTest::qWaitFor([&] { return lastPainted() == "Processing A"; }, 1000))
            continue;
        const auto firstPaint = painted.lastPaint;
        label.showPaced("Fetching A");
        label.showPaced("Processing B");
        const QString taken = label.text();
        const auto sinceFirstPaint = [&](std::chrono::steady_clock::time_point until) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(until - firstPaint);
        };
        if (sinceFirstPaint(std::chrono::steady_clock::now()) >= frame())
            continue;
        EXPECT_EQ(taken, QStringLiteral("Processing A"));

        // Painted by the next frame, with no further text to bring it. The
        // bound is generous against a loaded machine; the time is recorded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lastPainted() == "Processing B"; }, 2000));
        const auto between = sinceFirstPaint(painted.lastPaint);
        RecordProperty("paintedAfterMs", int(between.count()));
        EXPECT_LT(between, std::chrono::milliseconds(1000));
        EXPECT_EQ(painted.texts, (std::vector<std::string>{"Processing A", "Processing B"}));
        return;
    }
    FAIL() << "the texts never came within one frame";
}

TEST_F(StatusLabelTest, FlushPaintsTheLatestTextAtOnce)
{
    label.showPaced("Fetching Z");
    label.showPaced("Update Complete");
    label.flush();
    EXPECT_EQ(lastPainted(), "Update Complete");
    label.flush(); // nothing new: no paint
    EXPECT_EQ(painted.texts, std::vector<std::string>{"Update Complete"});
}

TEST_F(StatusLabelTest, ATextLongerThanTheLabelCanShowIsCut)
{
    const std::string long8Bit = "Processing " + std::string(1000, 'n');
    label.showPaced(long8Bit);
    EXPECT_EQ(label.text(), QString::fromStdString(long8Bit.substr(0, 256)) + QChar(0x2026));

    // A UTF-8 character is never split: "é" is two bytes, at 255 and 256.
    const std::string utf8 = "Processing " + std::string(244, 'n') + "\xc3\xa9" + "tail";
    label.flush();
    QTest::qWait(int((frame() * 2).count()));
    label.showPaced(utf8);
    EXPECT_EQ(label.text(), QString::fromUtf8(utf8.substr(0, 255)) + QChar(0x2026));
}
