#pragma once

#include <string>
#include <vector>

namespace quelmor {

class StringList;

// One well-formed entry of the control file.
struct ControlEntry
{
    std::string name;
    std::string logoDigest;
    std::string streamUrl;
};

// Entries are pairs of lines counted from the first: the name, then a field
// line whose first two fields are the logo digest text and the stream URL. A
// field line with fewer than two fields skips its entry; a last line without a
// partner is ignored.
std::vector<ControlEntry> ReadControlEntries(const StringList& lines);

} // namespace quelmor
