// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationSteps.h"

#include "core/StreamAddress.h"

#include <string_view>

namespace quelmor {

bool hasStream(const Station& station)
{
    // The address ends at its first zero byte, as the player gets it.
    return isNetworkStreamAddress(std::string_view(station.streamUrl.c_str()));
}

std::optional<std::size_t> stepStation(const std::vector<Station>& stations,
                                       std::optional<std::size_t> from, Step step)
{
    const std::size_t count = stations.size();
    if (from && *from >= count)
        from.reset();
    // From none, the walk starts as if from just outside the grid's end.
    std::size_t at = from ? *from : (step == Step::Next ? count - 1 : 0);
    const std::size_t tries = from ? count - 1 : count;
    for (std::size_t tried = 0; tried < tries; ++tried) {
        at = step == Step::Next ? (at + 1) % count : (at + count - 1) % count;
        if (hasStream(stations[at]))
            return at;
    }
    return std::nullopt;
}

} // namespace quelmor
