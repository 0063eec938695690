// The line splitter and the settings reader on arbitrary contents of
// distribute.url. The reader must see exactly the lines the splitter makes of
// the file, cut text settings at 255 characters, read a number as strtoll
// does in the C locale (keeping the old value when there is none or it does
// not fit in 32 bits), and fail at the first missing line with its index.
#include "DistributionSettings.h"
#include "Exceptions.h"
#include "Require.h"
#include "ScratchFolder.h"
#include "StringList.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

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

void checkLines(std::string_view input, const StringList& lines)
{
    const std::string_view text = input.substr(0, input.find('\0'));
    std::string joined;
    for (int i = 0; i < lines.count(); ++i) {
        const std::string& line = lines.at(i);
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

std::int32_t expectedNumber(const std::string& line, std::int32_t old)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(line.c_str(), &end, 10);
    if (end == line.c_str() || errno == ERANGE ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return old;
    return static_cast<std::int32_t>(value);
}

void checkSettings(const StringList& lines)
{
    const auto text = [&lines](int index) {
        return index < lines.count() ? lines.at(index).substr(0, 255) : std::string();
    };
    const auto number = [&lines](int index, std::int32_t old) {
        return index < lines.count() ? expectedNumber(lines.at(index), old) : old;
    };
    require(ControlFileUrl == text(0), "ControlFileUrl is line 1, cut at 255");
    require(DigestUrl == text(1), "DigestUrl is line 2, cut at 255");
    require(LogoBaseUrl == text(2), "LogoBaseUrl is line 3, cut at 255");
    require(GridColumns == number(3, 1), "GridColumns is the number on line 4");
    require(GridRows == number(4, 3), "GridRows is the number on line 5");
    require(WindowCaption == text(5), "WindowCaption is line 6, cut at 255");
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
    StringList lines;
    lines.setText(input);
    checkLines(input, lines);

    quelmor::fuzz::writeFile("distribute.url", input);
    ResetDistributionSettings();
    std::string failure;
    try {
        ReadDistributionSettings();
    } catch (const EStringListError& e) {
        failure = e.message();
    }
    const std::string expectedFailure =
        lines.count() < 6 ? "List index out of bounds (" + std::to_string(lines.count()) + ")"
                          : std::string();
    require(failure == expectedFailure, "reading fails exactly at the first missing line");
    checkSettings(lines);
    return 0;
}
