// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

struct StationsFile
{
    std::vector<StationLine> stations; // the lines without problems
    std::vector<LineProblem> problems; // in line order
    std::vector<LineProblem> warnings; // lines that may not be read as meant, in line order
};

// Lines end at LF, or CR LF; a UTF-8 byte-order mark at the start is dropped.
// Blank lines and lines starting with '#' are ignored; a comment line with the
// three fields of a station is warned about, since it may be a station whose
// name starts with '#'. Such a name is written with a backslash before the
// '#', which is dropped: the first backslash of a line that starts with
// backslashes and then '#'. A stream URL with white space at its start or end
// is a problem.
StationsFile parseStationsFile(std::string_view text);

} // namespace quelmor
