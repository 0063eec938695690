// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end test's wmplayer.exe: put where Windows finds the player, it
// records how it was started and ends. Each start appends two lines, UTF-8,
// to wmplayer.log beside it: the command line as GetCommandLineW gives it,
// then its arguments as CommandLineToArgvW splits it (the program's own name
// left out), each in brackets.
// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    std::wstring log(path, length);
    log = log.substr(0, log.find_last_of(L'\\') + 1) + L"wmplayer.log";

    const wchar_t* line = GetCommandLineW();
    std::string record = utf8(line) + "\n";
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(line, &count);
    for (int i = 1; arguments && i < count; ++i)
        record += "[" + utf8(arguments[i]) + "]";
    record += "\n";
    LocalFree(arguments);

    FILE* file = _wfopen(log.c_str(), L"ab");
    if (!file)
        return 1;
    std::fwrite(record.data(), 1, record.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
