// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The publisher's tools run as processes, as a publisher runs them.
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

struct ToolRun
{
    int exitCode = -1;
    bool crashed = false; // killed by a signal, or stopped for taking too long
    std::string out;
    std::string err;
};

// What to run and how; written with designated initializers, the rest left empty.
struct ToolLaunch
{
    std::string program = {};
    std::vector<std::string> arguments = {};
    std::string workingDirectory = {};
    std::string input = {};             // standard input, closed after it
    std::function<void()> inChild = {}; // runs in the child before the program starts
    std::optional<QProcessEnvironment> environment = std::nullopt;
};

// Runs the program to its end while this process's event loop keeps going, so
// that a test server in this process can answer it. A program that has not
// ended after two minutes is killed and counts as crashed.
inline ToolRun runTool(const ToolLaunch& launch)
{
    QStringList arguments;
    for (const auto& argument : launch.arguments)
        arguments << QString::fromStdString(argument);
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(launch.workingDirectory));
    if (launch.environment)
        process.setProcessEnvironment(*launch.environment);
    if (launch.inChild)
        process.setChildProcessModifier(launch.inChild);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    process.start(QString::fromStdString(launch.program), arguments);
    if (!process.waitForStarted(30000))
        return {};
    process.write(launch.input.data(), static_cast<qint64>(launch.input.size()));
    process.closeWriteChannel();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    ToolRun run;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(30000);
        run.crashed = true;
    }
    run.crashed = run.crashed || process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Runs the child as user nobody, so that it cannot write where root could.
inline void becomeNobody()
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(127);
}

#if defined(__SANITIZE_ADDRESS__)
#define QUELMOR_TOOLS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMOR_TOOLS_SANITIZED 1
#endif
#endif

// Bounds the program's memory by its address space, so that a file read
// without end fails at once instead of taking the machine. A sanitized
// program reserves terabytes of shadow memory as it starts, which no bound
// admits: there the program runs unbounded, and the release build's run of
// the same test checks the bound.
inline std::function<void()> addressSpaceOf(rlim_t bytes)
{
#ifdef QUELMOR_TOOLS_SANITIZED
    (void)bytes;
    return {};
#else
    return [bytes] {
        const rlimit memory{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &memory);
    };
#endif
}

// Root writes and reads everywhere: then a tool is run as user nobody, from a
// copy in the test's folder, which that user can reach wherever the build
// lies. Returns the program to run; `launch.inChild` drops the rights.
inline std::string reachableByNobody(const std::string& tool, const std::string& folder,
                                     ToolLaunch& launch)
{
    if (::geteuid() != 0)
        return tool;
    const auto copy = folder + "/" + std::filesystem::path(tool).filename().string();
    std::filesystem::copy_file(tool, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    launch.inChild = becomeNobody;
    return copy;
}
