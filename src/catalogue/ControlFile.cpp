#include "catalogue/ControlFile.h"

#include "core/Fields.h"
#include "core/Lines.h"

namespace quelmor {

std::vector<Station> readControlFile(std::string_view text)
{
    const std::vector<std::string_view> lines = splitLines(text);
    std::vector<Station> stations;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        auto fields = splitFields(lines[i + 1]);
        if (fields.size() < 2)
            continue;
        stations.push_back({std::string(lines[i]), std::move(fields[0]), std::move(fields[1])});
    }
    return stations;
}

} // namespace quelmor
