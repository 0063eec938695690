// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor {

// The largest player settings file read: a few lines of a user's own, the
// command line of a player among them; anything far larger is no such file.
inline constexpr std::size_t kMaxPlayerConfigSize = 64 * 1024;

// How a player line's value is read.
enum class PlayerValue
{
    // As Qt's INI files read a value: parts of it in double quotes are taken
    // as they are, their quotes left out; backslash escapes (\\, \", \t,
    // \n, \r, \xHHHH) give their character anywhere.
    Escaped,
    // As written, quotes and backslashes kept, for Windows, where a backslash
    // parts a path's folders and quotes group a command line's words.
    AsWritten,
};

// The player's command line from the text of the player settings file
// (quelmor.conf), an INI file: the key "player" of its [General] section (or
// of the lines before any section), as the last such line gives it; empty
// when it has none. A value is taken without the white space around it, and
// an unquoted ";" ends it, as it starts a comment.
std::string playerSetting(std::string_view configText, PlayerValue form = PlayerValue::Escaped);

} // namespace quelmor
