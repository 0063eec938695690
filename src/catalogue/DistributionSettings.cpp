// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/DistributionSettings.h"

#include "core/Error.h"
#include "core/Lines.h"
#include "platform/Files.h"

#include <cstdint>
#include <limits>

namespace quelmor {

namespace {

// The text settings are short strings of at most 255 characters; a longer line
// is cut there.
constexpr std::size_t kMaxTextSetting = 255;

std::string textSetting(std::string_view line)
{
    return std::string(line.substr(0, kMaxTextSetting));
}

// Leading white space, an optional sign and the decimal digits up to the first
// other character; the rest of the line is ignored. A line without a digit, or
// whose number does not fit in 32 bits, leaves the setting as it is.
void readNumber(std::string_view line, std::int32_t& setting)
{
    std::size_t i = 0;
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == '\v' || line[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        negative = line[i++] == '-';
    std::int64_t value = 0;
    const char* first = line.data() + i;
    const char* last = line.data() + line.size();
    const char* p = first;
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return;
    }
    if (p == first)
        return;
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return;
    setting = static_cast<std::int32_t>(value);
}

// What the six lines of a settings file are for, for a person who mends one.
constexpr const char* kSettingsLines = "A settings file has six lines:\n"
                                       "  1. the address of the control file\n"
                                       "  2. the address of the digest text\n"
                                       "  3. the address the logos' file names are appended to\n"
                                       "  4. the number of columns of the grid\n"
                                       "  5. the number of rows of the grid\n"
                                       "  6. the window's caption";

} // namespace

DistributionSettings readDistributionSettings(const std::string& path)
{
    DistributionSettings settings;
    if (!fileExists(path))
        return settings;
    // The user's own file, read whole however long.
    std::string text;
    const FileRead read = readFileInto(path, ShareMode::DenyWrite, UINT64_MAX, text);
    if (read.openFailure)
        throw OpenError(path, read.openFailure->reason);
    const std::vector<std::string_view> lines = splitLines(text);

    try {
        settings.controlFileUrl = textSetting(lineAt(lines, 0));
        settings.digestUrl = textSetting(lineAt(lines, 1));
        settings.logoBaseUrl = textSetting(lineAt(lines, 2));
        readNumber(lineAt(lines, 3), settings.gridColumns);
        readNumber(lineAt(lines, 4), settings.gridRows);
        settings.windowCaption = textSetting(lineAt(lines, 5));
    } catch (ListIndexError& error) {
        const std::size_t count = lines.size();
        error.setDetails("The settings file in use is " + path + "; it has " +
                         std::to_string(count) + (count == 1 ? " line.\n" : " lines.\n") +
                         kSettingsLines);
        throw;
    }
    return settings;
}

} // namespace quelmor
