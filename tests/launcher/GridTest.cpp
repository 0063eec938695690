// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher/Grid.h"

#include "launcher/GridMoveCases.h"

#include <gtest/gtest.h>

using namespace quelmor;

// Pins down the pixel arithmetic of the launcher's grid: where logos lie, which stations a point
// or an area meets, how keys move the frame and scroll, which cells come first, and how large the
// client area becomes. Each test builds its own grid from a column count and a station count, so
// none depends on another. The expected numbers share one layout: logos of 192 by 64 pixels, the
// first at (2, 2), the next 195 to the right or 67 down.
TEST(GridGeometry, CellsFollowTheStationIndexOnTheirPitch)
{
    // Stations fill row by row. Station 5 in three columns is in column 2 of row 1, so its logo
    // starts at x = 2 + 2 * 195 = 392 and y = 2 + 67 = 69.
    const struct
    {
        std::int32_t columns;
        std::size_t station;
        GridRect logo;
    } cases[] = {
        {1, 0, {2, 2, 192, 64}},
        {1, 1, {2, 69, 192, 64}},
        {1, 2, {2, 136, 192, 64}},
        {1, 3, {2, 203, 192, 64}},
        {2, 1, {197, 2, 192, 64}},
        {2, 4, {2, 136, 192, 64}},
        {3, 5, {392, 69, 192, 64}},
        // A column count below one is one.
        {0, 2, {2, 136, 192, 64}},
        {-5, 1, {2, 69, 192, 64}},
    };
    for (const auto& c : cases) {
        const GridGeometry grid(c.columns, 10);
        EXPECT_EQ(grid.logoRect(c.station), c.logo) << c.columns << " columns, " << c.station;
    }
}

TEST(GridGeometry, OnlyALogosOwnRectangleTakesClicks)
{
    const GridGeometry grid(2, 3);
    // The points sit on both sides of each edge. The first logo covers x from 2 to 193 and y from
    // 2 to 65, so 194 and 66 already miss it, and the gap lasts until the next logo starts at x =
    // 197 or y = 69.
    const struct
    {
        std::int64_t x;
        std::int64_t y;
        std::optional<std::size_t> station;
    } cases[] = {
        {2, 2, 0},
        {193, 65, 0},
        {194, 2, std::nullopt},
        {196, 2, std::nullopt},
        {197, 2, 1},
        {388, 65, 1},
        {1, 10, std::nullopt},
        {10, 1, std::nullopt},
        {10, 66, std::nullopt},
        {10, 69, 2},
        {200, 69, std::nullopt}, // past the last station
        {390, 10, std::nullopt}, // past the last column
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.stationAt(c.x, c.y), c.station) << c.x << ", " << c.y;
}

TEST(GridGeometry, TheKeysMoveTheFrameAsEveryEditionDoes)
{
    // Built from the constants that belong to the move table, since the letters expected there
    // hold only for that shape.
    const GridGeometry grid(test::kMoveColumns, test::kMoveStations);
    for (const test::GridMoveCase& c : test::gridMoveCases()) {
        SCOPED_TRACE(c.name);
        std::optional<std::size_t> framed;
        for (const test::GridMoveStep& step : c.steps) {
            // The result goes into the next move, so the steps of a case depend on their order,
            // and one wrong move can make later ones fail too.
            framed = grid.moveFrom(framed, step.move);
            // Stops the test here, because the next line dereferences the value.
            ASSERT_TRUE(framed.has_value());
            EXPECT_EQ(char('A' + *framed), step.framed) << "move " << int(step.move);
        }
    }
    // One column, and a single station: each move stays or goes round to it.
    const GridGeometry column(1, 3);
    EXPECT_EQ(column.moveFrom(1, GridMove::Down), 2u);
    EXPECT_EQ(column.moveFrom(2, GridMove::Down), 2u);
    EXPECT_EQ(column.moveFrom(1, GridMove::Right), 1u);
    const GridGeometry single(4, 1);
    for (const GridMove move : {GridMove::Left, GridMove::Right, GridMove::Up, GridMove::Down,
                                GridMove::Next, GridMove::Previous})
        EXPECT_EQ(single.moveFrom(0, move), 0u) << int(move);
    // Nothing to frame in an empty grid.
    EXPECT_EQ(GridGeometry(3, 0).moveFrom(std::nullopt, GridMove::Down), std::nullopt);
}

TEST(GridGeometry, TheScrollingKeysGoAPageTheTopLeftOrTheBottom)
{
    // Ten rows, 676 pixels high with the margins.
    const GridGeometry grid(2, 20);
    const GridExtent client{394, 205};
    const GridPoint at{40, 300};
    // A page is the client's full height: 300 - 205 = 95 and 300 + 205 = 505. Home resets both
    // coordinates, while End keeps x. End's y leaves less than a client's height of grid below it,
    // so the result is not limited to the last full page.
    EXPECT_EQ(grid.scrolledBy(GridScroll::PageUp, at, client), (GridPoint{40, 95}));
    EXPECT_EQ(grid.scrolledBy(GridScroll::PageDown, at, client), (GridPoint{40, 505}));
    EXPECT_EQ(grid.scrolledBy(GridScroll::Home, at, client), (GridPoint{0, 0}));
    EXPECT_EQ(grid.scrolledBy(GridScroll::End, at, client), (GridPoint{40, 674}));
}

// The first cells are those the client area shows, a logo's first pixel
// inside it counting, and never more than the pictures held.
TEST(FirstCells, AreTheCellsTheClientShowsUpToThePicturesHeld)
{
    // A logo counts once its first pixel is inside. The second column starts at x = 197, which a
    // client 198 wide shows and one 197 wide does not, as its last pixel is 196. Even an empty
    // client has cell 0. In the tall clients far more rows would fit, but station 719 is the last
    // one counted.
    const struct
    {
        const char* name;
        std::int32_t columns;
        GridExtent client;
        std::vector<std::size_t> first;
        std::vector<std::size_t> notFirst;
    } cases[] = {
        {"the client's cells", 3, {390, 134}, {0, 1, 3, 4}, {2, 5, 6}},
        {"a logo's first pixel shows", 3, {198, 70}, {0, 1, 3, 4}, {2, 5, 6}},
        {"a client that ends before a logo", 3, {197, 69}, {0}, {1, 3}},
        {"a client too small for a cell", 2, {0, 0}, {0}, {1, 2}},
        {"rows up to the pictures held", 8, {1920, 1000000}, {0, 719}, {720, 9999}},
        {"one column up to the pictures held", 1, {199, 1000000}, {0, 719}, {720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With 10000 stations, the grid itself does not end before the limit of 720 that the last
        // rows test.
        const FirstCells first(GridGeometry(c.columns, 10000), c.client);
        for (const std::size_t station : c.first)
            EXPECT_TRUE(first.contains(station)) << station;
        for (const std::size_t station : c.notFirst)
            EXPECT_FALSE(first.contains(station)) << station;
    }
}

TEST(GridGeometry, TheStationsMeetingAnAreaAreItsWholeRows)
{
    // Seven stations in two columns leave the fourth row with station 6 alone.
    const GridGeometry grid(2, 7);
    EXPECT_EQ(grid.stationsMeeting({0, 0, 100, 10}), (std::pair<std::size_t, std::size_t>{0, 2}));
    // The pair is the first station and one past the last. This area covers y from 70 to 136 and
    // so touches row 2 by its first pixel, giving stations 2 to 5. Its width of 100 reaches only
    // the first column, yet whole rows are returned.
    EXPECT_EQ(grid.stationsMeeting({0, 70, 100, 67}), (std::pair<std::size_t, std::size_t>{2, 6}));
    // Row 2 reaches down to 203.
    EXPECT_EQ(grid.stationsMeeting({0, 200, 100, 1000}),
              (std::pair<std::size_t, std::size_t>{4, 7}));
    EXPECT_EQ(grid.stationsMeeting({0, 204, 100, 1000}),
              (std::pair<std::size_t, std::size_t>{6, 7}));
    // Below the last row the range is empty, with both ends at the station count.
    EXPECT_EQ(grid.stationsMeeting({0, 5000, 100, 10}),
              (std::pair<std::size_t, std::size_t>{7, 7}));
}

TEST(FitClient, IsTheConfiguredGridWithinTheRoomWithBarsWhereTheStationsNeedThem)
{
    constexpr int kBar = 17;
    const GridExtent screen{1920, 1160};
    // A grid of c columns and r rows takes 195 * c + 4 by 67 * r + 4 pixels, so one by three is
    // 199 by 205. Spare cells bring no bar. In the room as small as the grid, nine stations need a
    // vertical bar; its 17 pixels leave 182 of the 199 the column needs, so a horizontal bar
    // follows.
    const struct
    {
        const char* name;
        std::int32_t columns;
        std::int32_t rows;
        std::size_t stations;
        GridExtent room;
        ClientFit fit;
    } cases[] = {
        {"the defaults", 1, 3, 3, screen, {{199, 205}, false, false}},
        {"two by two", 2, 2, 4, screen, {{394, 138}, false, false}},
        {"fewer stations than cells", 2, 4, 1, screen, {{394, 272}, false, false}},
        {"more rows than shown", 1, 3, 4, screen, {{199, 205}, true, false}},
        {"rows beyond the screen", 2, 100, 200, screen, {{394, 1160}, true, false}},
        {"columns beyond the screen", 20, 1, 20, screen, {{1920, 71}, false, true}},
        {"columns and rows beyond it",
         20,
         50,
         1000,
         screen,
         {{1920 - kBar, 1160 - kBar}, true, true}},
        {"a room as small as the grid",
         1,
         3,
         9,
         {199, 205},
         {{199 - kBar, 205 - kBar}, true, true}},
        {"counts below one", 0, -3, 1, screen, {{199, 71}, false, false}},
    };
    for (const auto& c : cases) {
        // The raw counts go to both the grid and the fit, so the row with 0 and -3 shows that each
        // is taken as one.
        const ClientFit fit =
            fitClient(c.columns, c.rows, GridGeometry(c.columns, c.stations), c.room, kBar, kBar);
        EXPECT_EQ(fit.client, c.fit.client) << c.name;
        EXPECT_EQ(fit.verticalBar, c.fit.verticalBar) << c.name;
        EXPECT_EQ(fit.horizontalBar, c.fit.horizontalBar) << c.name;
    }
}
