// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/PlayerRequest.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

namespace quelmor::win {
namespace {

constexpr std::wstring_view kSpace = L" \t";

bool isAddressField(wchar_t c)
{
    return c == L'u' || c == L'U' || c == L'f' || c == L'F';
}

// Where an unquoted program ends: after the first ".exe" that a space or the
// end follows, as Windows itself reads an unquoted path with spaces
// ("C:\Program Files\VLC\vlc.exe %u"); else at the first space. Only the
// part before the first quote is looked at: a quote starts a parameter.
std::size_t unquotedProgramEnd(std::wstring_view line)
{
    constexpr std::wstring_view kProgramEnding = L".exe";
    line = line.substr(0, line.find(L'"'));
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

// The words of the line's parameters, their quotes resolved: a quoted part
// may hold spaces, and in it "" is one quote. A backslash is always itself.
std::optional<std::vector<std::wstring>> splitWords(std::wstring_view text, std::string& why)
{
    std::vector<std::wstring> words;
    std::optional<std::wstring> word;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (!quoted && kSpace.find(c) != std::wstring_view::npos) {
            if (word)
                words.push_back(*std::exchange(word, std::nullopt));
            continue;
        }
        if (!word)
            word.emplace();
        if (c != L'"')
            *word += c;
        else if (quoted && i + 1 < text.size() && text[i + 1] == L'"')
            *word += text[++i];
        else
            quoted = !quoted;
    }
    if (quoted) {
        why = "a quote is left open";
        return std::nullopt;
    }
    if (word)
        words.push_back(*word);
    return words;
}

// The word as one argument of the player's command line: as written when
// the player reads it back so, else quoted. A word that holds the address
// is always quoted, whatever the address holds.
std::wstring parameterOf(std::wstring_view word, std::wstring_view address, bool& holdsAddress)
{
    std::wstring text;
    holdsAddress = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == L'%' && i + 1 < word.size() && isAddressField(word[i + 1])) {
            text += address;
            holdsAddress = true;
            ++i;
        } else if (word[i] == L'%' && i + 1 < word.size() && word[i + 1] == L'%') {
            text += L'%';
            ++i;
        } else {
            text += word[i];
        }
    }
    const bool plain = !text.empty() && text.find_first_of(L" \t\"") == std::wstring::npos;
    return holdsAddress || !plain ? commandLineArgument(text) : text;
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
                                                    std::wstring_view address, std::string& why)
{
    const auto start = line.find_first_not_of(kSpace);
    line.remove_prefix(std::min(start, line.size()));
    ShellRequest request;
    std::optional<std::vector<std::wstring>> words;
    if (line.starts_with(L'"')) {
        words = splitWords(line, why);
        if (!words)
            return std::nullopt;
        if (!words->empty()) {
            request.file = words->front();
            words->erase(words->begin());
        }
    } else {
        const auto end = unquotedProgramEnd(line);
        request.file = line.substr(0, end);
        words = splitWords(line.substr(end), why);
        if (!words)
            return std::nullopt;
    }
    if (request.file.empty()) {
        why = "it names no program";
        return std::nullopt;
    }
    bool placed = false;
    for (const std::wstring& word : *words) {
        bool holdsAddress = false;
        const std::wstring parameter = parameterOf(word, address, holdsAddress);
        placed = placed || holdsAddress;
        request.parameters += (request.parameters.empty() ? L"" : L" ") + parameter;
    }
    if (!placed)
        request.parameters +=
            (request.parameters.empty() ? L"" : L" ") + commandLineArgument(address);
    return request;
}

std::string playlistText(std::string_view address)
{
    // An address holds no line break: the control file keeps it on a line.
    return std::string(address) + "\r\n";
}

} // namespace quelmor::win
