// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quelmor {

// The grid's geometry, in pixels: a cell of 195 by 67 per station, on that
// pitch from the viewport's top left; in each cell the logo (or the tile of a
// station without one), 192 by 64, two pixels in from the cell's top left.
// The window's client area is as large as the cells it is sized for and the
// margin twice more, so that a grid of one cell is 199 by 71.
struct GridMetrics
{
    static constexpr int kCellWidth = 195;
    static constexpr int kCellHeight = 67;
    static constexpr int kLogoWidth = 192;
    static constexpr int kLogoHeight = 64;
    static constexpr int kMargin = 2;

    static constexpr QSize cell() { return {kCellWidth, kCellHeight}; }
    // What a cell shows of a logo: the top-left part of its picture, this large.
    static constexpr QSize logo() { return {kLogoWidth, kLogoHeight}; }
    // The logo's place in the cell of this rectangle.
    static constexpr QRect logoIn(const QRect& cell)
    {
        return {cell.topLeft() + QPoint(kMargin, kMargin), logo()};
    }
};

} // namespace quelmor
