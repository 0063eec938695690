// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/publish/RegularFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// One station as the publisher wrote it: name<TAB>stream URL<TAB>logo file.
struct StationLine
{
    int number = 0;        // line number in the stations file, from 1
    std::string name;      // UTF-8, without CR, LF or NUL
    std::string streamUrl; // UTF-8, without CR, LF or NUL; may be empty
    std::string logoFile;  // as written: relative to the stations file's folder
};

// What is wrong with one line of the stations file.
struct LineProblem
{
    int number = 0;
    std::string text;
};

// What one line says: a station, or the problems that keep it from being one;
// a blank line or a comment is neither.
struct LineReading
{
    std::optional<StationLine> station; // only when there is no problem
    std::vector<LineProblem> problems;  // in the order found
    std::optional<LineProblem> warning; // a line that may not be read as meant
};

// Reads one line, given without its line end (LF, or CR LF). Blank lines and
// lines starting with '#' are ignored; a comment line with the three fields of
// a station is warned about, since it may be a station whose name starts with
// '#'. Such a name is written with a backslash before the '#', which is
// dropped: the first backslash of a line that starts with backslashes and then
// '#'. A stream URL with white space at its start or end is a problem, and
// so is a name or stream URL longer than its limit (StationLimits.h).
LineReading readStationsLine(int number, std::string_view line);

// A stations file read line by line as it is needed, so that a file of any
// number of stations takes the memory of one line, and a line longer than
// kLongestStationsLine is a problem, never held. Lines end at LF, or CR LF; a
// UTF-8 byte-order mark at the start is dropped.
class StationsReader
{
public:
    // Opens the file as openRegularFile does. Raises UnreadableFile.
    StationsReader(const std::string& path, SizeLimit limit);

    // The next line's reading; none after the last. Raises UnreadableFile
    // when a read fails or the file grew past its limit.
    std::optional<LineReading> next();

    const FileIdentity& identity() const { return lines_.identity(); }

private:
    FileLines lines_;
    int number_ = 0;
};

} // namespace quelmor
