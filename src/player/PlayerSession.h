// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace quelmor {

class PlayerProcess;

// Plays the stations the user chooses, as a desktop user expects: the player
// shows its window, and the next station plays in that same window rather
// than in a second player beside it. mpv is switched through its control
// socket, players that keep a single window of their own (VLC, Celluloid)
// are handed the station, and another known player started before is asked
// to quit first. A player set by QUELMOR_PLAYER or in quelmor.conf is run as
// given, anew for each station. Players play on when the launcher ends.
class PlayerSession : public QObject
{
    Q_OBJECT
public:
    explicit PlayerSession(QObject* parent = nullptr);
    ~PlayerSession() override;

    // Plays the station's stream; failed() tells when that cannot be done.
    void play(const std::string& stationName, const std::string& streamUrl);

    // The folder of the launcher's own files while it runs: mpv's control
    // socket and the playlists of the desktop's player. Only this user may
    // enter it.
    static QString runtimeFolder();

signals:
    // The station could not be played, or its player ended at once: what to
    // tell the user, naming the station, the player and the reason.
    void failed(const QString& message);

private:
    void start(const QString& station, const QString& playerName, const QString& program,
               const QStringList& arguments, bool current);
    void report(const QString& station, const QString& playerName, const QString& why);

    // The player whose window the next station goes to, or that quits for it.
    QPointer<PlayerProcess> current_;
};

// Asks the mpv that listens on the socket to play the URL in place of what it
// plays; false when no mpv listens there.
bool switchMpv(const QString& socketPath, const QString& url);

// A playlist of the URL for the desktop's player, in the folder: one file per
// stream, written anew on each use, so a click leaves no new file behind.
// None when it cannot be written, or the URL would make two entries of one.
std::optional<QString> playlistFor(const QString& folder, const QString& url);

} // namespace quelmor
