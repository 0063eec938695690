// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launcher/Grid.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quelmor {

// The grid's geometry (GridGeometry) in Qt's terms, in pixels from the
// viewport's top left.
struct GridMetrics
{
    static constexpr QSize cell() { return {GridGeometry::kCellWidth, GridGeometry::kCellHeight}; }
    // What a cell shows of a logo: the top-left part of its picture, this large.
    static constexpr QSize logo() { return {GridGeometry::kLogoWidth, GridGeometry::kLogoHeight}; }
    // The logo's place in the cell of this rectangle.
    static constexpr QRect logoIn(const QRect& cell)
    {
        return {cell.topLeft() + QPoint(GridGeometry::kMargin, GridGeometry::kMargin), logo()};
    }
};

} // namespace quelmor
