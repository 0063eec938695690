// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/windows/ProgramRun.h"

#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

#include <stdexcept>
#include <thread>
#include <windows.h>

using quelmor::windows::Handle;
using quelmor::windows::wideText;

namespace {

// Throws on text that is not UTF-8, so that no test runs the program with an argument other than
// the one it wrote.
std::wstring wide(const std::string& utf8)
{
    const auto text = wideText(utf8);
    if (!text)
        throw std::invalid_argument("not UTF-8: " + utf8);
    return *text;
}

// One end for the child, inherited, and one for the test.
struct Pipe
{
    Handle read;
    Handle write;
};

// childReads tells which end is the child's: the read end for its standard input, the write end
// for its output and errors.
Pipe makePipe(bool childReads)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    Pipe pipe{Handle(read), Handle(write)};
    // Both ends are made inheritable, so the test's end is taken back here. A child that inherited
    // the write end of its own input would never see that input end.
    SetHandleInformation(childReads ? pipe.write.get() : pipe.read.get(), HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

void readAll(HANDLE from, std::string& into)
{
    char buffer[65536];
    DWORD got = 0;
    // ReadFile fails once the last write end is closed, and that ends the loop. The bytes are
    // appended by count, so NULs are kept.
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

// The build names its programs by their Linux paths; Wine shows the Linux
// root as drive Z:.
std::string windowsPath(const std::string& path)
{
    return path.starts_with('/') ? "Z:" + path : path;
}

} // namespace

std::wstring commandLine(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty())
            line += L' ';
        // An empty argument needs its quotes, or it would vanish from the line. One such as sub\d
        // goes in bare.
        if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line += argument;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and
        // the quote escaped.
        line += L'"';
        std::size_t backslashes = 0;
        for (const wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // Before a quote, n backslashes become 2n + 1, so one becomes three; before any other
            // character they stay n.
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::string& input)
{
    std::vector<std::wstring> all{wide(windowsPath(program))};
    for (const std::string& argument : arguments)
        all.push_back(wide(argument));
    // CreateProcessW may write into the command line, so it is given a buffer of its own that is
    // not const.
    std::wstring line = commandLine(all);

    Pipe in = makePipe(true);
    Pipe out = makePipe(false);
    Pipe err = makePipe(false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read.get();
    startup.hStdOutput = out.write.get();
    startup.hStdError = err.write.get();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(all[0].c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, wide(folder).c_str(), &startup, &process))
        throw std::runtime_error("CreateProcessW failed for " + program);
    const Handle processHandle(process.hProcess);
    const Handle thread(process.hThread);
    // Only the child holds its ends now, so each pipe ends with it.
    in.read.close();
    out.write.close();
    err.write.close();

    ProgramResult result;
    // Input, errors and output are moved at the same time. Done in turn, a child blocked on one
    // full pipe would leave both sides waiting.
    std::thread writer([&] {
        DWORD written = 0;
        WriteFile(in.write.get(), input.data(), static_cast<DWORD>(input.size()), &written,
                  nullptr);
        // Closing the write end is what gives the child the end of its input.
        in.write.close();
    });
    std::thread errors([&] { readAll(err.read.get(), result.err); });
    readAll(out.read.get(), result.out);
    errors.join();
    writer.join();
    // The child can close its streams before it ends, and its exit code is final only after this
    // wait.
    WaitForSingleObject(processHandle.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(processHandle.get(), &code);
    result.exitCode = code;
    return result;
}
