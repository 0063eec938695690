// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from outside (a catalogue, a server, a file name made of its texts) is
// cut before a window lays it out: laying out a text of megabytes takes the
// window's thread seconds to minutes, and shows nobody more than a few lines.
// Both editions cut by these rules; the log gets the text whole, up to its
// own far larger bound.
namespace quelmor {

// The most of one such text a window shows: a station name, an address, a
// path, a reason. Three lines of a message box, and more than a tile, a
// tooltip or the status line has room for.
inline constexpr std::size_t kMaxShownBytes = 256;

// The most of one line the log takes (logLine() leaves out the middle of a
// longer one): whole for any name, address or path a person writes, yet a
// line of megabytes is not copied, escaped and written each time it is told.
inline constexpr std::size_t kMaxLoggedBytes = 16 * 1024;

// The text, or its first bytes with an ellipsis after them when it is longer
// than `maxBytes`: for a name or a reason, whose start says most. The cut
// falls between UTF-8 characters.
std::string shownText(std::string_view text, std::size_t maxBytes = kMaxShownBytes);

// The text, or its first and last bytes with an ellipsis between them when
// it is longer than `maxBytes`: for a path or an address, whose end (the file
// name, the stream) says as much as its start.
std::string shownMiddle(std::string_view text, std::size_t maxBytes = kMaxShownBytes);

// A line of a message box is made of a few such texts, each cut already: a
// name, a reason, a path, and the words between them.
inline constexpr std::size_t kMaxBoxLineBytes = 4 * kMaxShownBytes;

// Each line of a text of several as shownMiddle() cuts it to `maxLineBytes`:
// a message box's text and details, kept to what a box can lay out should
// one part of a line have come uncut.
std::string shownLines(std::string_view text, std::size_t maxLineBytes = kMaxBoxLineBytes);

} // namespace quelmor
