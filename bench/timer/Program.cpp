// SPDX-License-Identifier: GPL-3.0-or-later
#include "Program.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace timer {
namespace {

// How long a program asked to end may take before it is killed.
constexpr auto kEndGrace = std::chrono::seconds(2);

} // namespace

Program::Program(std::vector<std::string> command)
{
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ < 0)
        fail("cannot fork");
    if (pid_ == 0) {
        ::execvp(argv[0], argv.data());
        std::perror("launch_timer: exec");
        ::_exit(127);
    }
    // A pidfd tells of the end at once, where polling waitpid would add its
    // interval to a close's figure.
    endFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (endFd_ < 0)
        fail("cannot follow the program (pidfd_open)");
}

Program::~Program()
{
    if (endFd_ >= 0)
        ::close(endFd_);
}

bool Program::ended()
{
    if (ended_)
        return true;
    rusage usage{};
    int status = 0;
    if (::wait4(pid_, &status, WNOHANG, &usage) != pid_)
        return false;
    endedAt_ = Clock::now();
    ended_ = true;
    endPeakKiB_ = usage.ru_maxrss;
    return true;
}

long Program::peakResidentKiB() const
{
    if (ended_)
        return endPeakKiB_;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

long Program::cpuTicks() const
{
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The fields after the command's name, which is in parentheses and may
    // hold spaces: state is the first of them, utime the 12th, stime the 13th.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            utime = std::stol(field);
        else if (i == 13)
            stime = std::stol(field);
    }
    return utime + stime;
}

void Program::end()
{
    if (ended())
        return;
    ::kill(pid_, SIGTERM);
    pollfd wait{endFd_, POLLIN, 0};
    ::poll(&wait, 1, int(std::chrono::milliseconds(kEndGrace).count()));
    if (!ended()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ended_ = true;
    }
}

} // namespace timer
