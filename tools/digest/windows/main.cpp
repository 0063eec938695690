// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows entry: the command line in UTF-16 made UTF-8, the tool's own
// text, and standard streams that carry bytes as they are.
#include "platform/windows/WideText.h"
#include "tools/digest/DigestTool.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// A console shows the tool's UTF-8 as UTF-8 while it runs, and is given back
// its own code page afterwards, for the programs run in it next.
class ConsoleCodePage
{
public:
    ConsoleCodePage()
    {
        DWORD mode = 0;
        if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
            GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
            previous_ = GetConsoleOutputCP();
            SetConsoleOutputCP(CP_UTF8);
        }
    }
    ~ConsoleCodePage()
    {
        if (previous_ != 0)
            SetConsoleOutputCP(previous_);
    }
    ConsoleCodePage(const ConsoleCodePage&) = delete;
    ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

private:
    UINT previous_ = 0;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Digest lines end in LF and standard input is digested as it is, as on
    // Linux: the C runtime's text mode would write CR LF and read CR LF as LF.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const ConsoleCodePage codePage;

    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(quelmor::windows::utf8Text(argv[i]));
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return quelmor::runDigestTool(argc, pointers.data());
}
