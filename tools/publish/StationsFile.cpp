// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/StationsFile.h"

#include "core/Utf8.h"
#include "tools/publish/StationLimits.h"

namespace quelmor {
namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

bool isBlank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool isComment(std::string_view line)
{
    return line.starts_with('#');
}

// A line that starts with backslashes and then '#' has its first backslash
// dropped: "\#1 Hits" is the station "#1 Hits", and "\\#x" the station "\#x".
std::string_view withoutCommentEscape(std::string_view line)
{
    const auto marks = line.find_first_not_of('\\');
    if (marks != 0 && marks != std::string_view::npos && line[marks] == '#')
        line.remove_prefix(1);
    return line;
}

// A player gets the URL as it is: white space around it is no part of any
// address, and in a stations file it is easily typed and never seen.
bool hasSurroundingSpace(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    return !text.empty() && (isSpace(text.front()) || isSpace(text.back()));
}

std::vector<std::string_view> splitAtTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// The launcher reads a name as one whole line of the control file and a
// stream URL as part of one: a line break in either would shift the pairing
// of every line after it, and a NUL would end the file for the reader there.
std::string textProblem(std::string_view what, std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return std::string(what) + " holds a NUL byte";
    if (text.find('\r') != std::string_view::npos)
        return std::string(what) +
               " holds a carriage return (CR); lines must end in LF or CR LF, and a "
               "line break cannot be published";
    if (!isValidUtf8(text))
        return std::string(what) + " is not valid UTF-8";
    return {};
}

// A field past its limit is not looked through further.
std::string fieldProblem(std::string_view what, std::string_view text, std::size_t longest)
{
    const std::string tooLong = lengthProblem(what, text.size(), longest);
    return tooLong.empty() ? textProblem(what, text) : tooLong;
}

} // namespace

LineReading readStationsLine(int number, std::string_view line)
{
    LineReading result;
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (isBlank(line))
        return result;
    if (isComment(line)) {
        if (splitAtTabs(line).size() == 3)
            result.warning = {number, "this line is taken as a comment, though it has the three "
                                      "fields of a station; a station whose name starts with "
                                      "'#' is written with a backslash before the '#'"};
        return result;
    }
    line = withoutCommentEscape(line);

    const auto problem = [&](std::string what) {
        result.problems.push_back({number, std::move(what)});
    };
    const auto fields = splitAtTabs(line);
    if (fields.size() != 3) {
        problem("expected name<TAB>stream URL<TAB>logo file, found " +
                std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields"));
        return result;
    }
    if (const auto what = fieldProblem("the name", fields[0], kLongestName); !what.empty())
        problem(what);
    if (const auto what = fieldProblem("the stream URL", fields[1], kLongestStreamUrl);
        !what.empty())
        problem(what);
    else if (hasSurroundingSpace(fields[1]))
        problem("the stream URL starts or ends with white space, which players would get "
                "as part of the address");
    if (fields[2].empty())
        problem("no logo file is given");
    else if (fields[2].find('\0') != std::string_view::npos)
        problem("the logo file name holds a NUL byte");
    if (result.problems.empty())
        result.station = {number, std::string(fields[0]), std::string(fields[1]),
                          std::string(fields[2])};
    return result;
}

StationsReader::StationsReader(const std::string& path, SizeLimit limit)
    : lines_(FilePieces(path, limit), kLongestStationsLine)
{}

std::optional<LineReading> StationsReader::next()
{
    const std::optional<FileLine> line = lines_.next();
    if (!line)
        return std::nullopt;
    ++number_;
    if (line->tooLong) {
        LineReading reading;
        reading.problems.push_back(
            {number_, "the line is " + std::to_string(line->length) +
                          " bytes long, longer than the " + std::to_string(kLongestStationsLine) +
                          " bytes of a station whose name, stream URL and logo file are each "
                          "as long as they may be"});
        return reading;
    }
    std::string_view text = line->text;
    if (number_ == 1 && text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    return readStationsLine(number_, text);
}

} // namespace quelmor
