#pragma once

#include <QImage>

namespace quelmor {

// The launcher's icon at the given size: a grid of station tiles, one of
// them playing.
QImage drawIcon(int size);

} // namespace quelmor
