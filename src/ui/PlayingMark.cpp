// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PlayingMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRect>

namespace quelmor {
namespace {

// Lines of the frame in the highlight colour; the keyboard's frame has two,
// so the mark shows beyond it.
constexpr int kFrameLines = 3;
// The sign's square: a quarter of a logo's height, seen at a glance.
constexpr int kSignSize = 18;
// Room between the square's edge and the triangle in it.
constexpr int kSignPadding = 5;

} // namespace

void paintPlayingMark(QPainter& painter, const QRect& logo, const QPalette& palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor edge = palette.color(QPalette::HighlightedText);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (int line = 0; line <= kFrameLines; ++line) {
        painter.setPen(line < kFrameLines ? highlight : edge);
        painter.drawRect(logo.adjusted(line, line, -1 - line, -1 - line));
    }

    const QRect sign(logo.right() + 1 - kFrameLines - kSignSize, logo.top() + kFrameLines,
                     kSignSize, kSignSize);
    painter.fillRect(sign, highlight);
    painter.setPen(edge);
    painter.drawLine(sign.bottomLeft(), sign.bottomRight());
    painter.drawLine(sign.topLeft(), sign.bottomLeft());
    const QRectF inner =
        QRectF(sign).adjusted(kSignPadding, kSignPadding - 1, -kSignPadding + 1, -kSignPadding + 1);
    QPainterPath triangle;
    triangle.moveTo(inner.topLeft());
    triangle.lineTo(inner.right(), inner.center().y());
    triangle.lineTo(inner.bottomLeft());
    triangle.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    painter.drawPath(triangle);
    painter.restore();
}

} // namespace quelmor
