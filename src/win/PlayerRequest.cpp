// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/PlayerRequest.h"

#include <algorithm>
#include <cwctype>

namespace quelmor::win {
namespace {

constexpr std::wstring_view kSpace = L" \t";

bool isAddressField(wchar_t c)
{
    return c == L'u' || c == L'U' || c == L'f' || c == L'F';
}

// Where an unquoted program ends: after the first ".exe" that a space or the
// end follows, as Windows itself reads an unquoted path with spaces
// ("C:\Program Files\VLC\vlc.exe %u"), which the settings file's own
// quotes leave so; else at the first space.
std::size_t unquotedProgramEnd(std::wstring_view line)
{
    constexpr std::wstring_view kProgramEnding = L".exe";
    for (std::size_t at = 0; at + kProgramEnding.size() <= line.size(); ++at) {
        const std::size_t end = at + kProgramEnding.size();
        bool matches = true;
        for (std::size_t i = 0; i < kProgramEnding.size(); ++i)
            matches = matches && std::towlower(line[at + i]) == kProgramEnding[i];
        if (matches && (end == line.size() || kSpace.find(line[end]) != std::wstring_view::npos))
            return end;
    }
    return std::min(line.find_first_of(kSpace), line.size());
}

} // namespace

std::wstring commandLineArgument(std::wstring_view text)
{
    std::wstring argument = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        argument.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        argument += c;
    }
    argument.append(2 * backslashes, L'\\');
    argument += L'"';
    return argument;
}

ShellRequest mediaPlayerRequest(std::wstring_view address, std::wstring_view program)
{
    return {std::wstring(program), commandLineArgument(address)};
}

std::optional<ShellRequest> configuredPlayerRequest(std::wstring_view line,
                                                    std::wstring_view address)
{
    const auto start = line.find_first_not_of(kSpace);
    if (start == std::wstring_view::npos)
        return std::nullopt;
    line.remove_prefix(start);
    ShellRequest request;
    std::wstring_view rest;
    if (line.front() == L'"') {
        const auto close = line.find(L'"', 1);
        request.file = line.substr(1, close == std::wstring_view::npos ? line.npos : close - 1);
        rest = close == std::wstring_view::npos ? std::wstring_view() : line.substr(close + 1);
    } else {
        const auto end = unquotedProgramEnd(line);
        request.file = line.substr(0, end);
        rest = line.substr(end);
    }
    if (request.file.empty())
        return std::nullopt;
    bool placed = false;
    std::wstring parameters;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == L'%' && i + 1 < rest.size() && isAddressField(rest[i + 1])) {
            parameters += commandLineArgument(address);
            placed = true;
            ++i;
        } else if (rest[i] == L'%' && i + 1 < rest.size() && rest[i + 1] == L'%') {
            parameters += L'%';
            ++i;
        } else {
            parameters += rest[i];
        }
    }
    const auto first = parameters.find_first_not_of(kSpace);
    parameters.erase(0, first == std::wstring::npos ? parameters.size() : first);
    parameters.erase(parameters.find_last_not_of(kSpace) + 1);
    if (!placed)
        parameters += (parameters.empty() ? L"" : L" ") + commandLineArgument(address);
    request.parameters = std::move(parameters);
    return request;
}

std::string playlistText(std::string_view address)
{
    // An address holds no line break: the control file keeps it on a line.
    return std::string(address) + "\r\n";
}

} // namespace quelmor::win
