// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstddef>

namespace quelmor {

class MprisService;
class PlayerSession;
class StationModel;

// The desktop's media controls over the launcher's player: the MPRIS
// service shows the station the player session plays, taken from the grid's
// stations, and what the desktop asks is done there. Play, pause and volume
// reach a player heard through its control socket (mpv); stop, and the next
// or previous station in the grid's order, reach any. The service is offered
// from the first station played on, and stays while the window does.
class MediaControls : public QObject
{
    Q_OBJECT
public:
    MediaControls(PlayerSession& player, const StationModel& model, QDBusConnection bus,
                  const QString& desktopEntry, QObject* parent = nullptr);
    ~MediaControls() override;

    const MprisService& service() const { return *service_; }

signals:
    // A station to play: the next or previous one, or the last one again.
    void playAsked(std::size_t station);
    void raiseAsked();
    void quitAsked();

private:
    void update();
    void play();
    void step(bool next);
    bool steered() const;

    PlayerSession& player_;
    const StationModel& model_;
    MprisService* service_;
};

} // namespace quelmor
