// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher/Grid.h"

#include <algorithm>

namespace quelmor {

// Turns station numbers into pixel positions and back, moves the keyboard's frame and the view,
// and sizes the client area. Stations are numbered row by row, so index / columns_ is the row and
// index % columns_ the column; the constructor raises the column count to at least one, which
// keeps those divisions defined. The methods change no state. fitClient weighs a grid's extent
// against the room on the screen, and FirstCells works out which cells a client area shows.
GridGeometry::GridGeometry(std::int32_t columns, std::size_t stations)
    : columns_(std::max<std::int32_t>(columns, 1)), stations_(stations)
{}

std::int64_t GridGeometry::rows() const
{
    const auto count = static_cast<std::int64_t>(stations_);
    // Rounds up so that a part-filled row counts: 10 stations in 4 columns give (10 + 3) / 4 = 3
    // rows, and no stations give 0.
    return (count + columns_ - 1) / columns_;
}

GridRect GridGeometry::logoRect(std::size_t station) const
{
    const auto index = static_cast<std::int64_t>(station);
    return {index % columns_ * kCellWidth + kMargin, index / columns_ * kCellHeight + kMargin,
            kLogoWidth, kLogoHeight};
}

std::optional<std::size_t> GridGeometry::stationAt(std::int64_t x, std::int64_t y) const
{
    if (x < kMargin || y < kMargin)
        return std::nullopt;
    const std::int64_t column = (x - kMargin) / kCellWidth;
    const std::int64_t row = (y - kMargin) / kCellHeight;
    // Column 4 of a four-column grid would otherwise be numbered as the first station of the next
    // row.
    if (column >= columns_)
        return std::nullopt;
    const auto station = static_cast<std::size_t>(row * columns_ + column);
    // The pitch is wider than a logo: x = 195 falls in column 0, whose logo ends at 193, so that
    // point hits no station.
    if (station >= stations_ || !logoRect(station).contains(x, y))
        return std::nullopt;
    return station;
}

GridExtent GridGeometry::extent() const
{
    const std::int64_t shownColumns =
        std::min<std::int64_t>(columns_, std::max<std::int64_t>(1, std::int64_t(stations_)));
    return {shownColumns * kCellWidth + 2 * kMargin, rows() * kCellHeight + 2 * kMargin};
}

std::pair<std::size_t, std::size_t> GridGeometry::stationsMeeting(const GridRect& area) const
{
    const std::int64_t firstRow = std::max<std::int64_t>(0, (area.top - kMargin) / kCellHeight);
    // Rounds up to one past the last row met: top 100 and height 100 give 264 / 67 = 3, so rows 1
    // and 2 are covered.
    const std::int64_t endRow = std::max<std::int64_t>(
        0, (area.top + area.height - kMargin + kCellHeight - 1) / kCellHeight);
    const auto clamp = [this](std::int64_t row) {
        return static_cast<std::size_t>(
            std::min<std::int64_t>(row * columns_, static_cast<std::int64_t>(stations_)));
    };
    // Keeps the range empty rather than reversed when the area's height is negative.
    return {clamp(firstRow), clamp(std::max(firstRow, endRow))};
}

std::optional<std::size_t> GridGeometry::moveFrom(std::optional<std::size_t> framed,
                                                  GridMove move) const
{
    if (stations_ == 0)
        return std::nullopt;
    const auto count = static_cast<std::int64_t>(stations_);
    if (!framed || *framed >= stations_)
        return move == GridMove::Previous ? stations_ - 1 : 0;
    const auto index = static_cast<std::int64_t>(*framed);
    // A move blocked at an edge leaves this as it is, so the frame stays put.
    std::int64_t to = index;
    switch (move) {
    case GridMove::Left:
        if (index % columns_ > 0)
            to = index - 1;
        break;
    case GridMove::Right:
        if (index % columns_ < columns_ - 1 && index + 1 < count)
            to = index + 1;
        break;
    case GridMove::Up:
        if (index >= columns_)
            to = index - columns_;
        break;
    case GridMove::Down:
        // With 10 stations in 4 columns, Down from 7 aims at 11 and lands on 9.
        if (index / columns_ < rows() - 1)
            to = std::min(index + columns_, count - 1);
        break;
    case GridMove::Next:
        to = (index + 1) % count;
        break;
    case GridMove::Previous:
        // Adding count keeps the dividend from going negative: with 10 stations, station 0 gives 9
        // % 10 = 9.
        to = (index + count - 1) % count;
        break;
    }
    return static_cast<std::size_t>(to);
}

GridPoint GridGeometry::scrolledBy(GridScroll key, GridPoint at, GridExtent client) const
{
    switch (key) {
    case GridScroll::PageUp:
        return {at.x, at.y - client.height};
    case GridScroll::PageDown:
        return {at.x, at.y + client.height};
    case GridScroll::Home:
        return {0, 0};
    case GridScroll::End:
        return {at.x, extent().height};
    }
    return at;
}

ClientFit fitClient(std::int32_t columns, std::int32_t rows, const GridGeometry& grid,
                    GridExtent room, int verticalBarWidth, int horizontalBarHeight)
{
    const GridExtent wanted{
        std::int64_t(std::max<std::int32_t>(columns, 1)) * GridGeometry::kCellWidth +
            2 * GridGeometry::kMargin,
        std::int64_t(std::max<std::int32_t>(rows, 1)) * GridGeometry::kCellHeight +
            2 * GridGeometry::kMargin};
    const GridExtent whole = grid.extent();
    ClientFit fit;
    const auto shown = [&] {
        const std::int64_t width = room.width - (fit.verticalBar ? verticalBarWidth : 0);
        const std::int64_t height = room.height - (fit.horizontalBar ? horizontalBarHeight : 0);
        return GridExtent{std::max<std::int64_t>(0, std::min(wanted.width, width)),
                          std::max<std::int64_t>(0, std::min(wanted.height, height))};
    };
    // Each bar takes room from the other direction, which may call for the
    // other bar in turn.
    for (int round = 0; round < 2; ++round) {
        // Bars are added and never taken back, so two rounds settle both. For 4 by 2 cells, 12
        // stations, a room 790 wide and ample in height, and a bar of 17: the first round measures
        // 784 by 138 and needs the vertical bar for a grid 205 high; the second has 773 left for
        // 784, so the horizontal bar follows.
        fit.client = shown();
        fit.verticalBar = fit.verticalBar || whole.height > fit.client.height;
        fit.horizontalBar = fit.horizontalBar || whole.width > fit.client.width;
    }
    // The second round may have added a bar after measuring, so the client area is measured again.
    fit.client = shown();
    return fit;
}

FirstCells::FirstCells(const GridGeometry& grid, GridExtent client) : gridColumns_(grid.columns())
{
    // A logo shows from its first pixel inside the client area.
    const auto reached = [](std::int64_t extent, int pitch) {
        // Logo n starts n * pitch + 2 pixels in: a width of 197 reaches one column, 198 a second.
        return std::max<std::int64_t>(1, (extent - GridGeometry::kMargin + pitch - 1) / pitch);
    };
    columns_ = std::min(reached(client.width, GridGeometry::kCellWidth), gridColumns_);
    // Needs columns_ set first, as the divisor; 10 columns allow at most 720 / 10 = 72 rows.
    rows_ = std::min(reached(client.height, GridGeometry::kCellHeight),
                     std::max<std::int64_t>(1, std::int64_t(kHeldPictures) / columns_));
}

} // namespace quelmor
