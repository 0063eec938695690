// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// A Windows program run as a user's shell runs it: its arguments written
// into one command line by the C runtime's quoting rules, its standard
// streams pipes of the test's.
struct ProgramResult
{
    unsigned long exitCode = 0xffffffff;
    std::string out;
    std::string err;
};

// Runs the program (a UTF-8 path) in the folder with the arguments, feeding it
// `input` on standard input, and waits for its end.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::string& input = {});

// The command line that gives a program exactly these arguments once the C
// runtime (CommandLineToArgvW) has split it.
std::wstring commandLine(const std::vector<std::wstring>& arguments);
