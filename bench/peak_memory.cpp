// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program to its end and prints its peak resident memory (VmHWM), as
// the kernel counts it for the ended child (wait4's ru_maxrss), with the wall
// time from its start to its end and the processor time it took (user and
// system), on standard error, so that the program's own output passes through
// untouched:
//   peak_memory PROGRAM [ARGUMENT]...
//   -> "peak_memory: peak_kib=N wall_ms=W cpu_ms=C status=S"
//      (S: the exit status, 128+N for signal N)
// Its exit status is the program's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: peak_memory PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    if (const int error = ::posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ)) {
        std::fprintf(stderr, "peak_memory: cannot run %s: %s\n", argv[1], std::strerror(error));
        return 127;
    }
    int wstatus = 0;
    rusage usage{};
    while (::wait4(child, &wstatus, 0, &usage) < 0)
        if (errno != EINTR) {
            std::perror("peak_memory: wait4");
            return 127;
        }
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const auto ms = [](long seconds, long fraction, long perMs) {
        return seconds * 1000.0 + double(fraction) / double(perMs);
    };
    const double wallMs = ms(end.tv_sec - start.tv_sec, end.tv_nsec - start.tv_nsec, 1000000);
    const double cpuMs = ms(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec,
                            usage.ru_utime.tv_usec + usage.ru_stime.tv_usec, 1000);
    const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    std::fprintf(stderr, "peak_memory: peak_kib=%ld wall_ms=%.1f cpu_ms=%.1f status=%d\n",
                 usage.ru_maxrss, wallMs, cpuMs, status);
    return status;
}
