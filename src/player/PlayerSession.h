// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace quelmor {

class MpvSwitch;
class PlayerProcess;
struct PlayerCommand;

// Plays the stations the user chooses, as a desktop user expects: the player
// shows its window, and the next station plays in that same window rather
// than in a second player beside it. mpv is switched through its control
// socket, players that keep a single window of their own (VLC, Celluloid)
// are handed the station, and another known player started before is asked
// to quit first. A player set by QUELMOR_PLAYER or in quelmor.conf is run as
// given, anew for each station. Players play on when the launcher ends.
//
// A catalogue comes from outside, so a stream is played only when its
// address is a network address (isNetworkStreamAddress); any other, and an
// empty one, starts nothing and is reported.
class PlayerSession : public QObject
{
    Q_OBJECT
public:
    explicit PlayerSession(QObject* parent = nullptr);
    ~PlayerSession() override;

    // Plays the station's stream; failed() tells when that cannot be done.
    void play(const std::string& stationName, const std::string& streamUrl);

    // The folder of the launcher's own files: mpv's control socket and the
    // playlists of the desktop's player. Only this user may enter it, and it
    // is the same folder at every start; none when no name for it is free.
    static QString runtimeFolder();

signals:
    // The station could not be played, or its player ended at once: what to
    // tell the user, naming the station, the player and the reason.
    void failed(const QString& message);

private:
    // Hands the station to the running mpv, or starts a new one when none
    // takes it.
    void switchMpv(const QString& station, const PlayerCommand& command, const QString& socketPath,
                   const QString& url);
    // Starts the player in place of the one before, which is asked to quit.
    void replaceCurrent(const QString& station, const PlayerCommand& command);
    void start(const QString& station, const PlayerCommand& command, bool current);
    void report(const QString& station, const QString& playerName, const QString& why);

    // The player whose window the next station goes to, or that quits for it.
    QPointer<PlayerProcess> current_;
    QPointer<MpvSwitch> pendingSwitch_;
};

// A playlist of the URL for the desktop's player, in the folder: one file per
// stream, written anew on each use, so a click leaves no new file behind.
// None when it cannot be written, or the URL would make two entries of one.
std::optional<QString> playlistFor(const QString& folder, const QString& url);

} // namespace quelmor
