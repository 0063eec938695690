#include "DistributionSettings.h"

#include "FileHandle.h"
#include "StringList.h"

#include <limits>

namespace quelmor {

std::string ControlFileUrl;
std::string DigestUrl;
std::string LogoBaseUrl;
std::int32_t GridColumns = 1;
std::int32_t GridRows = 3;
std::string WindowCaption;

namespace {

const std::string kSettingsPath = "./distribute.url";

// The text settings are short strings of at most 255 characters; a longer line
// is cut there.
constexpr std::size_t kMaxTextSetting = 255;

std::string textSetting(const std::string& line)
{
    return line.substr(0, kMaxTextSetting);
}

// Leading white space, an optional sign and the decimal digits up to the first
// other character; the rest of the line is ignored. A line without a digit, or
// whose number does not fit in 32 bits, leaves the setting as it is.
void readNumber(const std::string& line, std::int32_t& setting)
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

} // namespace

void ReadDistributionSettings()
{
    if (!fileExists(kSettingsPath))
        return;
    StringList lines;
    lines.setText(FileHandle::openRead(kSettingsPath, ShareMode::DenyWrite).readAll());

    ControlFileUrl = textSetting(lines.at(0));
    DigestUrl = textSetting(lines.at(1));
    LogoBaseUrl = textSetting(lines.at(2));
    readNumber(lines.at(3), GridColumns);
    readNumber(lines.at(4), GridRows);
    WindowCaption = textSetting(lines.at(5));
}

void ResetDistributionSettings()
{
    ControlFileUrl.clear();
    DigestUrl.clear();
    LogoBaseUrl.clear();
    GridColumns = 1;
    GridRows = 3;
    WindowCaption.clear();
}

} // namespace quelmor
