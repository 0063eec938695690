// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerFixture.h"

#include "support/linux/StandIns.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <csignal>
#include <fstream>
#include <sstream>

namespace {

// The variables a player is chosen by, and where its folder is: each test's own.
const char* const kVariables[] = {"PATH", "QUELMOR_PLAYER", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                                  "HOME", "TMPDIR"};

} // namespace

std::ostream& operator<<(std::ostream& out, const Start& start)
{
    out << start.program << " (";
    for (const auto& argument : start.arguments)
        out << '[' << argument << ']';
    return out << ')';
}

// A file that is missing or can't be opened reads as an empty string, not an error; isRunning, the
// destructor and recordedStarts count on that.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Once the process is gone its stat file reads as empty, so the answer is false. A zombie (state
// Z) has ended and only waits to be reaped, so it doesn't count as running either.
bool isRunning(int pid)
{
    // The state follows the name, which is in parentheses and may hold spaces.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The last ") " is the one that closes the name, since only the state letter and numbers come
    // after it: in "12 (a) b) S 1" the search from the end finds the one before S.
    const auto named = stat.rfind(") ");
    return named != std::string::npos && named + 2 < stat.size() && stat[named + 2] != 'Z';
}

// Tests compare this list whole with the recorded arguments, so both the order and the spelling
// matter.
std::vector<std::string> mpvArguments(const std::string& socket, const std::string& url,
                                      const std::string& station)
{
    return {"--player-operation-mode=pseudo-gui",
            "--input-ipc-server=" + socket,
            "--terminal=yes",
            "--msg-level=all=warn",
            "--ytdl=no",
            "--force-media-title=" + station,
            "--autofit=384x216",
            "--",
            url};
}

PlayerFixture::PlayerFixture()
{
    // Saved before anything below changes them, and in the order of kVariables, because the
    // destructor pairs the two by index.
    for (const char* name : kVariables)
        saved_.emplace_back(qEnvironmentVariableIsSet(name), qgetenv(name));
    qunsetenv("QUELMOR_PLAYER");
    qputenv("HOME", QFile::encodeName(QString::fromStdString(dir_.path())));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QString::fromStdString(dir_.path("config"))));
    QDir().mkpath(QString::fromStdString(dir_.path("runtime")));
    QFile::setPermissions(QString::fromStdString(dir_.path("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(dir_.path("runtime"))));
    usePath({});
    QObject::connect(&session, &quelmor::PlayerSession::failed,
                     [this](const QString& message) { failures.push_back(message); });
}

PlayerFixture::~PlayerFixture()
{
    // Stand-ins still playing are ended: those that noted their process,
    // and any other run from the test's folder (one that began as the test
    // ended, or one a session was still ending).
    for (const auto& pidFile : pidFiles_)
        if (const std::string pid = readFile(pidFile); !pid.empty())
            ::kill(std::stoi(pid), SIGKILL);
    killProcessesRunFrom(dir_.path());
    for (std::size_t i = 0; i < saved_.size(); ++i) {
        if (saved_[i].first)
            qputenv(kVariables[i], saved_[i].second);
        else
            qunsetenv(kVariables[i]);
    }
}

// Each call makes a new folder (bin1, bin2 and so on) and makes it the whole PATH, so programs
// from an earlier call are no longer found by name.
void PlayerFixture::usePath(const std::vector<std::string>& programs, const char* then)
{
    const std::string folder = "bin" + std::to_string(++folders_);
    QDir().mkpath(QString::fromStdString(dir_.path(folder)));
    for (const auto& name : programs)
        addProgram(folder + "/" + name, name, then);
    qputenv("PATH", QFile::encodeName(QString::fromStdString(dir_.path(folder))));
}

std::string PlayerFixture::addProgram(const std::string& file, const std::string& name,
                                      const char* then)
{
    const std::string path = dir_.write(file, "#!/bin/sh\n"
                                              "out='" +
                                                  name +
                                                  "'\n"
                                                  "for a in \"$@\"; do out=\"$out\n[$a]\"; done\n"
                                                  "printf '%s\\n<end>\\n' \"$out\" >> '" +
                                                  record() + "'\n" + then + "\n");
    QFile::setPermissions(QString::fromStdString(path),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's fixed part doesn't write this file; only `then` can. Without it the destructor
    // reads an empty string and skips the entry.
    pidFiles_.push_back(path + ".pid");
    return path;
}

void PlayerFixture::choosePlayer(const char* then)
{
    qputenv("QUELMOR_PLAYER",
            QFile::encodeName(QString::fromStdString(addProgram("chosen-player", "chosen", then))));
}

void PlayerFixture::writeSettings(const std::string& text) const
{
    QDir().mkpath(QString::fromStdString(dir_.path("config/quelmor")));
    dir_.write("config/quelmor/quelmor.conf", text);
}

void PlayerFixture::configurePlayer(const QString& command)
{
    // The temporary QSettings writes its change out when it is destroyed at the end of this
    // statement, so the file is ready when the method returns.
    QSettings(QString::fromStdString(dir_.path("config/quelmor/quelmor.conf")),
              QSettings::IniFormat)
        .setValue(QStringLiteral("player"), command);
}

// For tests that expect no further start: it waits the full time whatever happens, with the event
// loop running so that the session can still act.
std::vector<Start> PlayerFixture::startsAfterAWhile() const
{
    QTest::qWait(300);
    return recordedStarts();
}

// Returns as soon as enough starts are recorded, so the result may hold more than `count`, or
// fewer after the time limit.
std::vector<Start> PlayerFixture::waitForStarts(std::size_t count) const
{
    std::vector<Start> starts;
    // On a timeout the starts recorded so far are returned, for the test to compare.
    [[maybe_unused]] const bool all =
        QTest::qWaitFor([&] { return (starts = recordedStarts()).size() >= count; }, 10000);
    return starts;
}

// Reads back what addProgram's scripts append. A start whose "<end>" is not there yet is left out.
std::vector<Start> PlayerFixture::recordedStarts() const
{
    std::vector<Start> starts;
    std::istringstream lines(readFile(record()));
    Start start;
    bool named = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "<end>") {
            starts.push_back(std::exchange(start, {}));
            named = false;
        } else if (!named) {
            start.program = line;
            named = true;
        } else {
            // Takes off the brackets: "[--fs]" gives "--fs" and "[]" an empty argument. They also
            // keep an argument "<end>" from ending the record, but one with a line break would not
            // come back whole.
            start.arguments.push_back(line.substr(1, line.size() - 2));
        }
    }
    return starts;
}
