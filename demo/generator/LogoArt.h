// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace quelmor {

// A demo station logo of the launcher's cell size, 192 by 64: the name's first
// word large, the rest below it, beside a round emblem in the station's colour.
QImage drawLogo(const QString& name, QColor colour);

} // namespace quelmor
