// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quelmor {

// What the desktop's media controls are shown of the playback.
struct MprisState
{
    enum class Status
    {
        Stopped,
        Playing,
        Paused
    };

    // The station shown: playing, paused, or the last one played.
    struct Track
    {
        QString id;     // an object path of the launcher's, one per station
        QString title;  // the station's name
        QString artUrl; // a file: URL of its logo, or empty
        QString url;    // its stream's address
        bool operator==(const Track&) const = default;
    };

    Status status = Status::Stopped;
    std::optional<Track> track;
    double volume = 1.0;
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;

    bool operator==(const MprisState&) const = default;
};

// The launcher as a media player on the session bus, as the desktop's sound
// menu, lock screen and media keys reach one: the MPRIS interfaces
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at
// /org/mpris/MediaPlayer2, under the name org.mpris.MediaPlayer2.quelmor (or,
// taken by another launcher, that name with ".instance" and the process id).
// It shows the state it is given, telling the desktop what changed, and
// passes on what the desktop asks for as signals: nothing is done here.
// Without a bus, nothing happens at all.
class MprisService : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    static const QString kObjectPath;
    static const QString kServiceName;

    MprisService(QDBusConnection bus, QString desktopEntry, QObject* parent = nullptr);
    // Gives up the name, so that the desktop no longer lists the player.
    ~MprisService() override;

    // Takes the name and offers the object, once; false when there is no bus
    // or the bus refused both.
    bool serve();
    bool isServed() const { return !serviceName_.isEmpty(); }
    // The name taken; empty before serve().
    const QString& serviceName() const { return serviceName_; }
    const QString& desktopEntry() const { return desktopEntry_; }

    const MprisState& state() const { return state_; }
    // Shows the state, and tells the desktop the properties that changed.
    void show(const MprisState& state);

    // The player's properties as the bus shows them: Metadata's map.
    QVariantMap metadata() const;
    // Answers the method call under way with an error: one MPRIS allows a
    // player to refuse. The bus tells the call's context to this object, not
    // to its adaptors.
    void refuseCall(const QString& why);

signals:
    void raiseAsked();
    void quitAsked();
    void playAsked();
    void pauseAsked();
    void playPauseAsked();
    void stopAsked();
    void nextAsked();
    void previousAsked();
    void volumeAsked(double volume);

private:
    QDBusConnection bus_;
    QString desktopEntry_;
    QString serviceName_;
    MprisState state_;
};

// The MPRIS name of PlaybackStatus for a status.
QString playbackStatusName(MprisState::Status status);

} // namespace quelmor
