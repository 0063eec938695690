// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelmor {

// The longest station name published, in bytes. Generous on purpose: real
// names are a few words, and launchers cut every text they show to what a
// window holds, so the limit only keeps out names no one typed, such as a
// file pasted by mistake or a catalogue made to wear launchers down; 4 KiB is
// a thousand characters of any script.
inline constexpr std::size_t kLongestName = 4 * 1024;

// The longest stream URL published, in bytes. Generous on purpose: web servers
// take request lines of about 8 KiB (nginx's and Apache's defaults), so no
// stream a player reaches has a longer address.
inline constexpr std::size_t kLongestStreamUrl = 8 * 1024;

// The longest logo file name taken: the longest path Linux opens.
inline constexpr std::size_t kLongestLogoFile = 4 * 1024;

// The longest line of a stations file: a station with each field at its
// limit, the two tabs between them and a CR. Reading a line holds it whole,
// so a longer one is measured, never held, and refused.
inline constexpr std::size_t kLongestStationsLine =
    kLongestName + kLongestStreamUrl + kLongestLogoFile + 3;

// "the name is 5000 bytes long, longer than the 4096 bytes a name may be":
// what is wrong with a field past its limit; empty when it is within.
std::string lengthProblem(std::string_view what, std::size_t length, std::size_t longest);

// The start of a long text as a message names it: at most `longest` bytes,
// cut at a character's start, and "..." after it when something was cut.
std::string shortened(std::string_view text, std::size_t longest);

} // namespace quelmor
