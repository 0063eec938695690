// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/SettingsCheck.h"

#include "core/Lines.h"
#include "http/UrlParts.h"

#include <array>
#include <charconv>

namespace quelmor {
namespace {

// Judges a settings text and returns its faults as phrases for a person to read.
// settingsFileProblems stops at a NUL byte or at too few lines; past those it checks the lines one
// by one and gathers every fault, using isWebAddress for the addresses and isCount for the grid
// numbers.
constexpr std::size_t kSettingsLines = 6;

// Indexed by line position, so the order must stay that of the file.
constexpr std::array<const char*, kSettingsLines> kLineNames{
    "the address of the control file",
    "the address of the digest text",
    "the address the logos' file names are appended to",
    "the number of columns of the grid",
    "the number of rows of the grid",
    "the window's caption"};

bool isCount(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    // The number must fill the trimmed line: "3 x" stops short of its end, "0" and "-2" parse but
    // are not above zero, and a value too large for int sets the error.
    return error == std::errc() && end == line.data() + line.size() && value > 0;
}

} // namespace

bool isWebAddress(std::string_view text)
{
    if (schemeLength(text) == 0)
        return false;
    const UrlParts parts = splitUrl(text);
    return (parts.scheme == "http" || parts.scheme == "https") && !parts.host.empty() &&
           parts.port.has_value();
}

std::vector<std::string> settingsFileProblems(std::string_view text)
{
    std::vector<std::string> problems;
    // The launcher reads a text only as far as its first NUL: what follows
    // would be installed unchecked, and no settings file holds one.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        problems.push_back("it holds a NUL byte (byte " + std::to_string(nul + 1) +
                           "), so it is no text");
        return problems;
    }
    const std::vector<std::string_view> lines = splitLines(text);
    // This check keeps lines[i] in range below; lines after the sixth are accepted unexamined.
    if (lines.size() < kSettingsLines) {
        problems.push_back("it has " + std::to_string(lines.size()) +
                           (lines.size() == 1 ? " line" : " lines") + ", not six");
        return problems;
    }
    for (std::size_t i = 0; i < kSettingsLines; ++i) {
        const bool fine = i < 3 ? isWebAddress(lines[i]) : i < 5 ? isCount(lines[i]) : true;
        if (!fine)
            problems.push_back("line " + std::to_string(i + 1) + " should be " + kLineNames[i] +
                               (i < 3 ? " (http or https)" : " (a whole number above zero)"));
    }
    return problems;
}

} // namespace quelmor
