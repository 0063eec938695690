// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quelmor {

// No screen is wider or taller than this many pixels (twice an 8K display's
// width); a grid beyond it only makes the launcher's window scroll.
constexpr int kMaxScreenPixels = 16384;
// The launcher's cells are 195 by 67 pixels, with 4 pixels around the grid.
constexpr int kMaxColumns = (kMaxScreenPixels - 4) / 195;
constexpr int kMaxRows = (kMaxScreenPixels - 4) / 67;

// What a launcher needs to find a published catalogue.
struct DistributeSettings
{
    std::string baseUrl; // the catalogue folder's URL, ending in "/"
    int columns = 1;
    int rows = 1;
    std::string caption;
};

// Raises UsageError when a line would not reach the launcher as written: a
// text setting longer than the 255 bytes it keeps, a line break, a caption not
// in UTF-8, or a grid size below 1.
void checkDistributeSettings(const DistributeSettings& settings);

// The six lines of distribute.url, each ending in CR LF: the control-file URL,
// the digest URL, the logo base URL, columns, rows and the window caption.
std::string distributeUrlText(const DistributeSettings& settings);

} // namespace quelmor
