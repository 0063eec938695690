// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quelmor {

// How a player is started on a station, and what it does with the next one.
struct PlayerCommand
{
    enum class Kind
    {
        Chosen,         // QUELMOR_PLAYER: started anew on each station
        Configured,     // the user's setting: run as given, anew on each station
        Mpv,            // switched to the next station through its control socket
        SingleInstance, // hands a second start on to its running window itself
        Other,          // a known player with no such means: the one before quits
        Opener          // the desktop's opener, on a playlist of the station
    };

    Kind kind;
    QString name; // for messages: "mpv", "the player set in ~/.config/..."
    // A path; a bare name is one that PATH does not have.
    QString program;
    QStringList arguments;
};

// What is looked at to choose a player.
struct PlayerSurroundings
{
    QString chosen;       // $QUELMOR_PLAYER
    QString settingsFile; // quelmor.conf, which may not exist
    QString mpvSocket;    // where mpv's control socket goes
    // The full path of a program found on PATH; empty when there is none.
    std::function<QString(const QString& program)> findProgram;

    static PlayerSurroundings ofThisProcess(const QString& mpvSocket);
};

// The player for a stream URL, the first that applies of:
//   1. the program named by QUELMOR_PLAYER, with the URL as its one argument;
//   2. the key "player" of quelmor.conf, a command line as a desktop entry's
//      Exec key writes it (%u for the URL);
//   3. the first of mpv, vlc, celluloid and mplayer found on PATH;
//   4. the desktop's opener (xdg-open) on a playlist of the station, which
//      `playlist` writes; it gives the playlist's path, or none.
// A program never gets the URL where it could read it as an option: a known
// player (by its file name) gets it behind "--", with any options the line
// writes after %u before that; another program is not started on a URL
// that begins with "-". None, with the reason in `why`, when no player can
// be started on the URL.
std::optional<PlayerCommand> choosePlayer(const QString& url,
                                          const PlayerSurroundings& surroundings,
                                          const std::function<std::optional<QString>()>& playlist,
                                          QString& why);

// The full path of a program found in PATH's folders (the C library's when
// it is unset), or none. Relative entries are passed over.
QString findOnPath(const QString& program);

// The player's settings file: $XDG_CONFIG_HOME/quelmor/quelmor.conf, by default
// in ~/.config.
QString userPlayerConfigFile();

} // namespace quelmor
