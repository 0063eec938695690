// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program to its end and prints its peak resident memory (VmHWM), as
// the kernel counts it for the ended child (wait4's ru_maxrss), on standard
// error, so that the program's own output passes through untouched:
//   peak_memory PROGRAM [ARGUMENT]...
//   -> "peak_memory: peak_kib=N status=S" (S: the exit status, 128+N for signal N)
// Its exit status is the program's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: peak_memory PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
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
    const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    std::fprintf(stderr, "peak_memory: peak_kib=%ld status=%d\n", usage.ru_maxrss, status);
    return status;
}
