// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace quelmor {

// A rectangle in pixels; in the grid's own coordinates (the first cell's top
// left at 0, 0, whatever is scrolled) unless said otherwise.
struct GridRect
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool contains(std::int64_t x, std::int64_t y) const
    {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    bool operator==(const GridRect&) const = default;
};

struct GridExtent
{
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const GridExtent&) const = default;
};

// What is scrolled out of view above and to the left, in pixels.
struct GridPoint
{
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const GridPoint&) const = default;
};

// The keyboard's moves of the frame from station to station.
enum class GridMove
{
    Left,
    Right,
    Up,
    Down,
    Next,    // Tab
    Previous // Shift+Tab
};

// The keys that scroll the grid and leave the frame where it is.
enum class GridScroll
{
    PageUp,
    PageDown,
    Home,
    End
};

// The grid's geometry: a cell of 195 by 67 pixels per station, in rows of the
// configured columns, on that pitch; in each cell the logo (or the tile of a
// station without one), 192 by 64, two pixels in from the cell's top left.
// The grid is as large as its cells and the margin twice more. The logos are
// pictures of their own pixels, so the grid is laid out in pixels whatever
// the screen's DPI.
class GridGeometry
{
public:
    static constexpr int kCellWidth = 195;
    static constexpr int kCellHeight = 67;
    static constexpr int kLogoWidth = 192;
    static constexpr int kLogoHeight = 64;
    static constexpr int kMargin = 2;

    // A column count below one counts as one: it divides the station index,
    // and a negative one would lay the grid out from a negative width.
    GridGeometry(std::int32_t columns, std::size_t stations);

    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const;
    std::size_t stations() const { return stations_; }

    // The station's logo (or tile): what it shows and where it takes clicks.
    GridRect logoRect(std::size_t station) const;
    // The station whose logo is at the point; none in the gaps between
    // logos, in the margins and past the last station.
    std::optional<std::size_t> stationAt(std::int64_t x, std::int64_t y) const;
    // The whole grid: every row its stations fill.
    GridExtent extent() const;
    // The stations whose cells the rectangle meets, first and one past the
    // last, row by row (whole rows: a caller skips the columns it does not
    // show).
    std::pair<std::size_t, std::size_t> stationsMeeting(const GridRect& area) const;

    // The station the move frames, from the one framed (none when no station
    // is). Tab and Shift+Tab go on to the next and previous station, round
    // from the last to the first; the arrows to the nearest station left,
    // right, above or below, staying at the grid's edges, and Down from a
    // column the short last row leaves empty goes to the last station, as in
    // a file manager's icon view. From no station every move frames the
    // first, Shift+Tab the last. None without stations.
    std::optional<std::size_t> moveFrom(std::optional<std::size_t> framed, GridMove move) const;

    // Where a scrolling key takes the view, from `at` in a client area of
    // `client`: a page up or down, the top left, or the bottom. The caller
    // keeps it within its scroll range.
    GridPoint scrolledBy(GridScroll key, GridPoint at, GridExtent client) const;

private:
    std::int64_t columns_;
    std::size_t stations_;
};

// The client area the window takes for the grid, scroll bars aside: the
// configured columns and rows (a count below one counts as one), within the
// room the screen leaves. When the stations fill more rows than that shows,
// the vertical scroll bar comes beside the columns, so they show whole as
// far as the room allows; when the columns do not fit, the horizontal one
// comes below the rows.
struct ClientFit
{
    GridExtent client;
    bool verticalBar = false;
    bool horizontalBar = false;
};
ClientFit fitClient(std::int32_t columns, std::int32_t rows, const GridGeometry& grid,
                    GridExtent room, int verticalBarWidth, int horizontalBarHeight);

// The logo pictures of this many cells are held, enough for four screens of
// 1920 by 1200 pixels full of logos (about 180 cells each, 48 KiB a picture,
// 35 MiB at most): scrolling back and forth reads nothing anew, and a
// catalogue of any size holds no more. Others are decoded again when their
// cells come into view.
inline constexpr std::size_t kHeldPictures = 4 * 180;

// The cells the window shows when the grid is first laid out, whose logos are
// decoded with their checks so that their files are read once: the columns
// and rows of the client area, with those whose logos' edges show in it, and
// at most as many as the pictures held.
class FirstCells
{
public:
    FirstCells(const GridGeometry& grid, GridExtent client);

    bool contains(std::size_t station) const
    {
        const auto index = static_cast<std::int64_t>(station);
        return index % gridColumns_ < columns_ && index / gridColumns_ < rows_;
    }

private:
    std::int64_t gridColumns_;
    std::int64_t columns_;
    std::int64_t rows_;
};

} // namespace quelmor
