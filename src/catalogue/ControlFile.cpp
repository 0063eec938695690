// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/ControlFile.h"

#include "core/Fields.h"

namespace quelmor {

// Walks the text two lines at a time and yields a station for each usable pair; readControlFile
// drains the same reader into a vector.
std::optional<Station> ControlFileReader::next()
{
    for (;;) {
        const auto name = lines_.next();
        const auto fieldLine = name ? lines_.next() : std::nullopt;
        if (!fieldLine)
            return std::nullopt;
        auto fields = splitFields(*fieldLine);
        // A short field line has used up its name too, so the next round starts on a fresh pair.
        if (fields.size() >= 2)
            return Station{std::string(*name), std::move(fields[0]), std::move(fields[1])};
    }
}

std::vector<Station> readControlFile(std::string_view text)
{
    std::vector<Station> stations;
    ControlFileReader reader(text);
    while (auto station = reader.next())
        stations.push_back(std::move(*station));
    return stations;
}

} // namespace quelmor
