// SPDX-License-Identifier: GPL-3.0-or-later
// The line splitter and the settings reader on arbitrary contents of
// distribute.url. The reader must see exactly the lines the splitter makes of
// the file, cut text settings at 255 characters, read a number as strtoll
// does in the C locale (keeping the default when there is none or it does
// not fit in 32 bits), and fail at the first missing line with its index.
#include "Require.h"
#include "ScratchFolder.h"
#include "catalogue/DistributionSettings.h"
#include "core/Error.h"
#include "core/Lines.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelmor;
using quelmor::fuzz::require;

namespace {

// What the lines must join back into: every line break as LF, the last one dropped.
std::string withLfBreaks(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void checkLines(std::string_view input, const std::vector<std::string_view>& lines)
{
    const std::string_view text = input.substr(0, input.find('\0'));
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "a line holds a line break or a NUL");
        if (i > 0)
            joined += '\n';
        joined += line;
    }
    require(lines.empty() == text.empty(),
            "lines exist exactly when the text before NUL is not empty");
    require(joined == withLfBreaks(text), "the lines join back into the text");
}

std::int32_t expectedNumber(std::string_view lineView, std::int32_t byDefault)
{
    const std::string line(lineView); // strtoll reads up to a NUL
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(line.c_str(), &end, 10);
    if (end == line.c_str() || errno == ERANGE ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return byDefault;
    return static_cast<std::int32_t>(value);
}

void checkSettings(const std::vector<std::string_view>& lines, const DistributionSettings& settings)
{
    const auto text = [&lines](std::size_t index) {
        return std::string(lines[index].substr(0, 255));
    };
    const DistributionSettings defaults;
    require(settings.controlFileUrl == text(0), "controlFileUrl is line 1, cut at 255");
    require(settings.digestUrl == text(1), "digestUrl is line 2, cut at 255");
    require(settings.logoBaseUrl == text(2), "logoBaseUrl is line 3, cut at 255");
    require(settings.gridColumns == expectedNumber(lines[3], defaults.gridColumns),
            "gridColumns is the number on line 4");
    require(settings.gridRows == expectedNumber(lines[4], defaults.gridRows),
            "gridRows is the number on line 5");
    require(settings.windowCaption == text(5), "windowCaption is line 6, cut at 255");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quelmor::fuzz::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = splitLines(input);
    checkLines(input, lines);

    quelmor::fuzz::writeFile("distribute.url", input);
    std::optional<DistributionSettings> settings;
    std::string failure;
    try {
        settings = readDistributionSettings("distribute.url");
    } catch (const ListIndexError& e) {
        failure = e.message();
    }
    const std::string expectedFailure =
        lines.size() < 6 ? "List index out of bounds (" + std::to_string(lines.size()) + ")"
                         : std::string();
    require(failure == expectedFailure, "reading fails exactly at the first missing line");
    if (settings)
        checkSettings(lines, *settings);
    return 0;
}
