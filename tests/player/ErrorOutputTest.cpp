// SPDX-License-Identifier: GPL-3.0-or-later
// A player's error output costs the launcher a few kilobytes and no file,
// however much it writes, and the player plays on when it is no longer read.
#include "PlayerFixture.h"
#include "player/PlayerProcess.h"
#include "support/EventLoop.h"
#include "support/linux/PeakMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

using ErrorOutputTest = PlayerFixture;

// Where the descriptors of a process lead.
std::vector<std::string> descriptorsOf(const std::string& process)
{
    std::vector<std::string> targets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + process + "/fd", error))
        targets.push_back(std::filesystem::read_symlink(entry.path(), error).string());
    return targets;
}

bool holds(const std::vector<std::string>& targets, const std::string& target)
{
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

// A line the stand-in wrote into a file of its own, once it is there.
std::string noted(const std::string& file)
{
    const std::string text = readFile(file);
    return text.ends_with('\n') ? text.substr(0, text.size() - 1) : std::string();
}

// Notes where its error output goes, writes to it as fast as it can until
// a write fails, notes the status of that writer, then writes a line now
// and then, as a player does.
const char* const kTalks = "PATH=/usr/bin:/bin\n"
                           "echo $$ > \"$0.pid\"\n"
                           "readlink /proc/$$/fd/2 > \"$0.errors\"\n"
                           "line=$(printf '%0200d' 0)\n"
                           "yes \"$line\" >&2 2>/dev/null\n"
                           "echo $? > \"$0.broken\"\n"
                           "while :; do echo \"$line\" >&2; sleep 0.05; done";

TEST_F(ErrorOutputTest, IsReadThroughAPipeForTheFirstSecondsOnly)
{
    const std::string player = addProgram("talker", "talker", kTalks);
    qputenv("QUELMOR_PLAYER", QFile::encodeName(QString::fromStdString(player)));
    const PeakMemory peak;
    const double before = peak.mebibytes();
    QElapsedTimer clock;
    clock.start();
    play("http://radio.example/a");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !noted(player + ".errors").empty(); }, 5000));

    // What the player writes goes to a pipe the launcher reads, to no file.
    const std::string errors = noted(player + ".errors");
    EXPECT_TRUE(errors.starts_with("pipe:")) << errors;
    EXPECT_TRUE(holds(descriptorsOf("self"), errors));

    // Past the first seconds the launcher lets go of its end: the writer is
    // told so by a failed write, not ended by SIGPIPE (141), and the player
    // plays on and writes on. Meanwhile the launcher reads at its own pace,
    // as fast as it can.
    ASSERT_TRUE(runEventsUntil([&] { return !noted(player + ".broken").empty(); },
                               PlayerProcess::kEarlyEnd + std::chrono::seconds(5)));
    // A coarse timer may fire 5% early.
    EXPECT_GE(clock.elapsed(),
              std::chrono::milliseconds(PlayerProcess::kEarlyEnd).count() * 90 / 100);
    EXPECT_EQ(noted(player + ".broken"), "1");
    EXPECT_FALSE(holds(descriptorsOf("self"), errors));
    QTest::qWait(300);
    EXPECT_TRUE(isRunning(std::stoi(noted(player + ".pid"))));
    EXPECT_TRUE(failures.empty());

    // Seconds of it at full speed, and the launcher's memory stayed put.
    if (peak.isMeasuring()) {
        EXPECT_LT(peak.mebibytes() - before, 32) << "MiB more at the peak";
    }
}

} // namespace
