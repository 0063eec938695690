// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;
class QPalette;
class QRect;

namespace quelmor {

// The mark of the station that plays, painted over its logo or tile: a frame
// round its edge and a play sign in its top right corner, in the palette's
// highlight colour, each edged with the colour text on the highlight takes,
// so that the mark stands out on a logo of any colour, its own included. The
// sign tells it from the keyboard's frame, which is drawn over it.
void paintPlayingMark(QPainter& painter, const QRect& logo, const QPalette& palette);

} // namespace quelmor
