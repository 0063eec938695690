// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace quelmor {

enum class Step
{
    Next,
    Previous
};

// Whether a station can be played: its stream address is a network address.
bool hasStream(const Station& station);

// The station the desktop's Next or Previous plays after `from`, in the
// grid's order and round from the last to the first: the nearest one with a
// stream. From none, Next is the first such station and Previous the last.
// None when no other station has a stream.
std::optional<std::size_t> stepStation(const std::vector<Station>& stations,
                                       std::optional<std::size_t> from, Step step);

} // namespace quelmor
