// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the shell is asked to open to play a station: a program and its
// parameters, or a document (a playlist) whose handler plays it.
namespace quelmor::win {

struct ShellRequest
{
    std::wstring file;
    std::wstring parameters;
    bool operator==(const ShellRequest&) const = default;
};

// The program the system's media player is started as; the shell finds it.
inline constexpr std::wstring_view kMediaPlayer = L"wmplayer.exe";

// The text as one argument of a Windows command line, as the C runtime and
// CommandLineToArgvW read it back: in double quotes, each quote in it
// escaped with a backslash and the backslashes before a quote (or before
// the closing one) doubled. So an address with spaces or quotes in it
// reaches the player whole, and can never end the argument early.
std::wstring commandLineArgument(std::wstring_view text);

// The media player started on the address, as its one argument: the program
// as the shell finds it by name, or by its path where only that finds it.
ShellRequest mediaPlayerRequest(std::wstring_view address,
                                std::wstring_view program = kMediaPlayer);

// The user's player line (quelmor.conf's player=, as written): a program
// and its parameters, in words parted by spaces. A part of a word in double
// quotes may hold spaces, and in it "" is one quote; a backslash is always
// itself, never an escape. The program is the first word, or, unquoted, a
// path up to its first ".exe" that a space or the end follows. %u (or %U,
// %f, %F) stands for the address, and the word that holds it reaches the
// player as one argument, whatever it holds; "%%" is a "%". Without %u the
// address comes last, as an argument of its own. None, with the reason in
// `why`, for a line that names no program or leaves a quote open.
std::optional<ShellRequest> configuredPlayerRequest(std::wstring_view line,
                                                    std::wstring_view address, std::string& why);

// A playlist that the system's handler for playlists plays: the address
// alone, on a line of its own, in UTF-8.
std::string playlistText(std::string_view address);

} // namespace quelmor::win
