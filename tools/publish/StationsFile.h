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
};

// Lines end at LF, or CR LF; a UTF-8 byte-order mark at the start is dropped.
// Blank lines and lines starting with '#' are ignored.
StationsFile parseStationsFile(std::string_view text);

} // namespace quelmor
