// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's Next and Previous: the nearest station with a stream in the
// grid's order, round from the last to the first.
#include "ui/StationSteps.h"

#include <gtest/gtest.h>
#include <string>

using namespace quelmor;

namespace {

// A catalogue written as a word: a station with a stream for each "s", one
// with an empty address for "-", one with an address no player is given
// (a file) for "f".
std::vector<Station> catalogue(const std::string& kinds)
{
    std::vector<Station> stations;
    for (const char kind : kinds)
        stations.push_back({std::string(1, kind), "d",
                            kind == 's' ? "http://radio.example/" + std::to_string(stations.size())
                            : kind == 'f' ? "file:///etc/passwd"
                                          : ""});
    return stations;
}

TEST(StationSteps, NextAndPreviousSkipStationsWithoutAStream)
{
    constexpr auto none = std::nullopt;
    struct Case
    {
        const char* stations;
        std::optional<std::size_t> from;
        std::optional<std::size_t> next;
        std::optional<std::size_t> previous;
    };
    const Case cases[] = {
        {"sss", 1, 2, 0},
        {"sss", 2, 0, 1},   // round from the last to the first
        {"sss", 0, 1, 2},   // and from the first to the last
        {"s-f-s", 0, 4, 4}, // over stations without a stream, both ways
        {"-s-s-", 1, 3, 3},
        {"s--", 0, none, none},    // the only station with a stream plays already
        {"---", none, none, none}, // none has one
        {"", none, none, none},
        {"-ss", none, 1, 2}, // from none: the first, or the last
        {"-s-ss", 0, 1, 4},  // from a station without a stream
        {"ss", 7, 0, 1},     // from one the catalogue no longer has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stations) + " from " +
                     (c.from ? std::to_string(*c.from) : std::string("none")));
        const auto stations = catalogue(c.stations);
        EXPECT_EQ(stepStation(stations, c.from, Step::Next), c.next);
        EXPECT_EQ(stepStation(stations, c.from, Step::Previous), c.previous);
    }
}

} // namespace
