// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/PlayerChoice.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace quelmor {

class MpvLink;
class MpvSwitch;
class PlayerProcess;

// A station to play, as the launcher knows it.
struct PlayRequest
{
    std::size_t station = 0; // its place in the catalogue, told back by station()
    std::string name;
    std::string streamUrl;
    // Its logo, for a player that shows a picture while the sound plays;
    // empty for none.
    QString logoFile;
    // Where on the screen a new player window goes, when the launcher can say.
    std::optional<QPoint> windowAt;
};

enum class Playback
{
    Stopped,
    Playing,
    Paused
};

// Plays the stations the user chooses, one at a time, as a desktop user
// expects: the player shows its window, titled with the station, and the
// next station plays in that same window rather than in a second player
// beside it. mpv is switched through its control socket, and heard through
// it (MpvLink): it tells when the stream sounds, fails or ends, and takes
// pause and volume. Players that keep a single window of their own (VLC,
// Celluloid) are handed the station. Any other player, the one set by
// QUELMOR_PLAYER or in quelmor.conf included, is run anew for each station,
// once the one started before has ended. Players play on when the launcher
// ends.
//
// A catalogue comes from outside, so a stream is played only when its
// address is a network address (isNetworkStreamAddress); any other, and an
// empty one, starts nothing and is reported.
class PlayerSession : public QObject
{
    Q_OBJECT
public:
    // A live stream sounds within a few seconds; one that has not by then
    // waits on a server that does not answer.
    static constexpr std::chrono::seconds kStartPatience{10};
    // A new player window fits its picture into this much: small, beside
    // the launcher rather than over it.
    static constexpr QSize kWindowSize{384, 216};
    // How long a failure mpv's socket told without its cause waits for the
    // words of an mpv that ends over it: mpv ends within milliseconds.
    static constexpr std::chrono::milliseconds kFailureHold{1000};

    explicit PlayerSession(QObject* parent = nullptr);
    ~PlayerSession() override;

    // Plays the station's stream; failed() tells when that cannot be done.
    void play(const PlayRequest& request);
    // Stops the station playing: mpv through its socket, another player by
    // ending the process started for it.
    void stop();
    // Pause and volume reach only a player that takes them (isSteerable()).
    void setPaused(bool paused);
    // 1 is the stream as it comes; from 0 to 1.
    void setVolume(double volume);

    Playback playback() const { return playback_; }
    // The station playing or paused, the last one played when stopped;
    // none before the first.
    const std::optional<PlayRequest>& station() const { return station_; }
    // The player takes pause and volume: mpv, heard through its socket.
    bool isSteerable() const;
    // The player of the station playing, or of the last one, was heard
    // through its socket: it takes play and pause, and a stopped one may be
    // played again.
    bool wasSteered() const { return steered_; }
    double volume() const { return volume_; }

    // The folder of the launcher's own files: mpv's control socket and the
    // playlists of the desktop's player (findRuntimeFolder). Only this user
    // may enter it, and it is the same folder at every start while it lasts;
    // none when none can be had.
    static QString runtimeFolder();

signals:
    // The station could not be played, its player ended at once, or its
    // stream failed: what to tell the user, naming the station, the player
    // and the reason.
    void failed(const QString& message);
    // The playback, its station, or what the player takes changed.
    void changed();
    void volumeChanged(double volume);

private:
    struct HeldFailure
    {
        QString station;
        QString why;
    };

    struct Pending
    {
        QString station;
        PlayerCommand command;
    };

    void begin(const PlayRequest& request);
    // Hands the station to the running mpv, heard through a link opened
    // first, or starts a new one when none takes it.
    void switchMpv(const QString& station, const PlayerCommand& command, const QString& socketPath,
                   const QString& url);
    void sendSwitch(const QString& station, const PlayerCommand& command, const QString& socketPath,
                    const QString& url);
    void listenTo(std::unique_ptr<MpvLink> link);
    void linkClosed(MpvLink* heard);
    // Hears the mpv on the socket now, if there is one; none: the station
    // stopped.
    void hear(const QString& socketPath);
    void stopMpvAt(const QString& socketPath);
    void linkEnded(qint64 entry, const QString& reason, const QString& fileError,
                   const QStringList& messages);
    void startedTooSlowly();
    void tellHeldFailure();
    // Starts the player once the one before, asked to end, has ended.
    void replaceCurrent(const QString& station, const PlayerCommand& command);
    void startPending();
    PlayerProcess* start(const QString& station, const PlayerCommand& command, bool current);
    void currentEnded(PlayerProcess* player);
    void failedEarly(PlayerProcess* player, const QString& station, const PlayerCommand& command,
                     QString why, const QStringList& lastLines);
    void endPlayersBut(PlayerCommand::Kind kind);
    void stopped();
    void tell(const QString& station, const QString& playerName, const QString& why);
    void report(const QString& station, const QString& playerName, const QString& why);

    std::optional<PlayRequest> station_;
    Playback playback_ = Playback::Stopped;
    double volume_ = 1.0;
    // A failure of the station playing was told: whatever follows of it,
    // its player's end, is not told again.
    bool told_ = false;
    bool steered_ = false;
    // Counts the stations chosen and the stops: what was under way for one
    // is dropped once another has come.
    quint64 generation_ = 0;

    // The player whose window the next station goes to, or that ends for it.
    QPointer<PlayerProcess> current_;
    PlayerCommand::Kind currentKind_ = PlayerCommand::Kind::Chosen;
    // The start that waits for current_ to end.
    std::optional<Pending> pending_;
    QPointer<MpvSwitch> pendingSwitch_;
    std::unique_ptr<MpvLink> link_;
    // The socket of the mpv the station was handed to; empty for another
    // player.
    QString mpvSocket_;
    // Entries of mpv's playlist up to this one are stations played before.
    qint64 entriesBefore_ = 0;
    QTimer startClock_;
    std::optional<HeldFailure> held_;
    QTimer failureHold_;
};

// Where a player window of `size` goes: beside the launcher's frame, on its
// right or else its left, else below or above it, wherever the screen's
// free area has room; none where it has none.
std::optional<QPoint> windowBeside(const QRect& launcher, const QRect& screen, const QSize& size);

// A playlist of the URL for the desktop's player, in the folder: one file per
// stream, written anew on each use, so a click leaves no new file behind.
// None when it cannot be written, or the URL would make two entries of one.
std::optional<QString> playlistFor(const QString& folder, const QString& url);

} // namespace quelmor
