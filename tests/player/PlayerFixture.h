// SPDX-License-Identifier: GPL-3.0-or-later
// Playing stations with stand-in players: small shell scripts that record
// their name and arguments, then do as the test asks (end at once, fail with
// a message, or play until asked to quit).
#pragma once

#include "player/PlayerSession.h"
#include "support/TempDir.h"

#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// One start of a stand-in program: its name and its arguments.
struct Start
{
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Start&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Start& start);

std::string readFile(const std::string& path);

// What a stand-in does once it has recorded its start.
inline const char* const kEnds = "";
inline const char* const kFails =
    "echo 'Failed to open the stream' >&2; echo 'Exiting... (Errors)' >&2; exit 2";
inline const char* const kPlays =
    "trap 'echo \"<quit $$>\" >> \"$0.quit\"; exit 0' TERM; echo $$ > \"$0.pid\"\n"
    "while :; do sleep 0.05; done";

// Whether the process runs: it is there, and not a zombie.
bool isRunning(int pid);

// How mpv is started on a station with its control socket there: titled
// with the station's name, in a small window.
std::vector<std::string> mpvArguments(const std::string& socket, const std::string& url,
                                      const std::string& station = "Aurora FM");

class PlayerFixture : public ::testing::Test
{
protected:
    PlayerFixture();
    ~PlayerFixture() override;

    // Makes PATH a fresh folder holding stand-ins of these names only.
    void usePath(const std::vector<std::string>& programs, const char* then = kEnds);
    // A stand-in at `file` in the test's folder that records its start as `name`.
    std::string addProgram(const std::string& file, const std::string& name,
                           const char* then = kEnds);
    // QUELMOR_PLAYER names a stand-in outside PATH.
    void choosePlayer(const char* then = kEnds);
    // quelmor.conf's player, as QSettings writes it.
    void configurePlayer(const QString& command);
    void writeSettings(const std::string& text) const;

    std::string path(const std::string& name = {}) const { return dir_.path(name); }
    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        return dir_.write(name, bytes);
    }
    std::string runtime(const std::string& name) const
    {
        return dir_.path("runtime/quelmor/" + name);
    }
    std::string record() const { return dir_.path("record.txt"); }

    // The starts recorded once a start that was not due would have shown.
    std::vector<Start> startsAfterAWhile() const;
    // Waits (bounded) until the stand-ins have recorded this many starts.
    std::vector<Start> waitForStarts(std::size_t count) const;

    void play(const std::string& url, const std::string& station = "Aurora FM")
    {
        session.play({0, station, url, {}, {}});
    }

    quelmor::PlayerSession session;
    std::vector<QString> failures;
    // The failures told, for a test's message.
    std::string told() const
    {
        std::string all;
        for (const QString& failure : failures)
            all += failure.toStdString() + "\n";
        return all;
    }

private:
    std::vector<Start> recordedStarts() const;

    TempDir dir_;
    std::vector<std::pair<bool, QByteArray>> saved_;
    std::vector<std::string> pidFiles_;
    int folders_ = 0;
};
