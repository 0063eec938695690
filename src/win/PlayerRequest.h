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

// The user's player line (quelmor.conf's player=): a program, in double
// quotes when its path holds spaces (or, unquoted, a path up to its first
// ".exe" that a space or the end follows), and its parameters, where %u (or %U,
// %f, %F) stands for the address as one argument; without one the address
// comes last. "%%" is a "%". None for a line that names no program.
std::optional<ShellRequest> configuredPlayerRequest(std::wstring_view line,
                                                    std::wstring_view address);

// A playlist that the system's handler for playlists plays: the address
// alone, on a line of its own, in UTF-8.
std::string playlistText(std::string_view address);

} // namespace quelmor::win
