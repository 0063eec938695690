/*
 * Walks the lines two at a time and keeps the file's order.
 */
#include "ControlFile.h"

#include "Fields.h"
#include "StringList.h"

namespace quelmor {

std::vector<ControlEntry> ReadControlEntries(const StringList& lines)
{
    std::vector<ControlEntry> entries;
    // With five lines, i takes 0 and 2, then 5 < 5 ends the loop.
    for (int i = 0; i + 1 < lines.count(); i += 2) {
        auto fields = splitFields(lines.at(i + 1));
        if (fields.size() < 2)
            continue;
        entries.push_back({lines.at(i), std::move(fields[0]), std::move(fields[1])});
    }
    return entries;
}

} // namespace quelmor
