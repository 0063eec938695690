// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "win/PlayerRequest.h"

#include <functional>
#include <optional>
#include <string>

namespace quelmor::win {

// Plays stations through the shell, the first that applies of:
//   1. the key player of the user's quelmor.conf (%APPDATA%\Quelmor);
//   2. the system's media player, wmplayer.exe, where it is installed;
//   3. the system's handler for a playlist, on a small playlist of the
//      station in the temporary folder.
// Each click starts the player anew; nothing is waited for.
class StationPlayer
{
public:
    // How the shell is asked: a program with its parameters, or a document.
    // Gives the system's reason when it refuses, none when it took it.
    using ShellOpen = std::function<std::optional<std::string>(const ShellRequest& request)>;

    struct Surroundings
    {
        std::string playerConfigFile; // may not exist; empty for none
        std::string playlistFolder;   // where the playlists go
        // The media player as the shell is to be given it: its name where
        // the shell finds it so, else its path; none where there is none.
        std::function<std::optional<std::wstring>()> mediaPlayer;
        ShellOpen open;

        static Surroundings ofThisProcess();
    };

    explicit StationPlayer(Surroundings surroundings) : surroundings_(std::move(surroundings)) {}

    // Plays the station; none when a player was asked to, else what the
    // user is told: the station, the player and why it could not be played.
    std::optional<std::string> play(const std::string& stationName, const std::string& streamUrl);

private:
    std::optional<std::string> report(const std::string& station, const std::string& player,
                                      const std::string& why) const;

    Surroundings surroundings_;
    unsigned playlists_ = 0;
};

// The shell's "open" of the request, with no owner window and no working
// folder, shown normally.
std::optional<std::string> openThroughShell(const ShellRequest& request);

} // namespace quelmor::win
