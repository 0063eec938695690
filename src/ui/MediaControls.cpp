// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MediaControls.h"

#include "core/ShownText.h"
#include "mpris/MprisService.h"
#include "platform/linux/DisplayText.h"
#include "player/PlayerSession.h"
#include "ui/StationModel.h"
#include "ui/StationSteps.h"

#include <QUrl>
#include <string_view>

namespace quelmor {
namespace {

// Each station's track id: an object path of the launcher's own.
QString trackId(std::size_t station)
{
    // The number is the station's index in the grid, so station 12 gets a path ending in
    // "/station/12".
    return QStringLiteral("/io/github/quelmor/station/%1").arg(station);
}

// Stopped leaves the switch by a break and shares the final return, so a value outside the
// enumerators is reported as stopped too.
MprisState::Status statusOf(Playback playback)
{
    switch (playback) {
    case Playback::Playing:
        return MprisState::Status::Playing;
    case Playback::Paused:
        return MprisState::Status::Paused;
    case Playback::Stopped:
        break;
    }
    return MprisState::Status::Stopped;
}

} // namespace

// The player and the model are held by reference and must outlive this object; the service is its
// child, and Qt deletes it along with it. Both of the session's signals lead to update(), which
// rebuilds the whole state, so no handler here has to change a part of it.
MediaControls::MediaControls(PlayerSession& player, const StationModel& model, QDBusConnection bus,
                             const QString& desktopEntry, QObject* parent)
    : QObject(parent), player_(player), model_(model),
      service_(new MprisService(std::move(bus), desktopEntry, this))
{
    connect(&player_, &PlayerSession::changed, this, &MediaControls::update);
    connect(&player_, &PlayerSession::volumeChanged, this, &MediaControls::update);
    connect(service_, &MprisService::raiseAsked, this, &MediaControls::raiseAsked);
    connect(service_, &MprisService::quitAsked, this, &MediaControls::quitAsked);
    connect(service_, &MprisService::playAsked, this, &MediaControls::play);
    connect(service_, &MprisService::pauseAsked, this, [this] { player_.setPaused(true); });
    // Paused and stopped both go to play(), which tells them apart: it resumes the one and asks
    // for the station again in the other.
    connect(service_, &MprisService::playPauseAsked, this, [this] {
        if (player_.playback() == Playback::Playing)
            player_.setPaused(true);
        else
            play();
    });
    connect(service_, &MprisService::stopAsked, &player_, &PlayerSession::stop);
    connect(service_, &MprisService::nextAsked, this, [this] { step(true); });
    connect(service_, &MprisService::previousAsked, this, [this] { step(false); });
    connect(service_, &MprisService::volumeAsked, &player_, &PlayerSession::setVolume);
    // Gives the service a complete state at once, without waiting for the session's first signal.
    update();
}

MediaControls::~MediaControls() = default;

// The player of the station playing, or of the last one, takes play and
// pause: mpv, heard through its socket. A player without such a channel
// takes only stop, next and previous.
bool MediaControls::steered() const
{
    return player_.wasSteered();
}

// Nothing is carried over from the last call: each field is read anew from the session and the
// model. Stopping does not withdraw the service, it only changes the status shown.
void MediaControls::update()
{
    const auto& station = player_.station();
    // Shown to the desktop from the first station played on.
    if (station && player_.playback() != Playback::Stopped)
        service_->serve();
    MprisState state;
    state.status = statusOf(player_.playback());
    state.volume = player_.volume();
    // Stays empty until the session has a station; stepStation() is asked all the same, and
    // decides whether there is one to go to.
    const std::optional<std::size_t> current =
        station ? std::optional(station->station) : std::nullopt;
    if (station) {
        state.track = MprisState::Track{
            trackId(station->station), displayText(shownText(station->name)),
            station->logoFile.isEmpty() ? QString()
                                        : QUrl::fromLocalFile(station->logoFile).toString(),
            displayText(std::string_view(station->streamUrl.c_str()))};
    }
    // Play needs only a station to return to, pause one that has not stopped. After a steered
    // station stops, canPlay is true and canPause false; while it is paused, both are true.
    state.canPlay = station && steered();
    state.canPause = steered() && player_.playback() != Playback::Stopped;
    // Asks the same stepStation() as step(), so what is offered here matches what a request would
    // do.
    state.canGoNext = stepStation(model_.stations(), current, Step::Next).has_value();
    state.canGoPrevious = stepStation(model_.stations(), current, Step::Previous).has_value();
    service_->show(state);
}

// Resumes a paused player directly, but a stopped one needs its station started anew, which is
// left to the receiver of playAsked(). While playing, this does nothing.
void MediaControls::play()
{
    if (!steered())
        return;
    if (player_.playback() == Playback::Paused)
        return player_.setPaused(false);
    if (player_.playback() == Playback::Stopped && player_.station())
        emit playAsked(player_.station()->station);
}

void MediaControls::step(bool next)
{
    const auto& station = player_.station();
    // Without a further station the result is empty and the request is dropped.
    const auto to =
        stepStation(model_.stations(), station ? std::optional(station->station) : std::nullopt,
                    next ? Step::Next : Step::Previous);
    if (to)
        emit playAsked(*to);
}

} // namespace quelmor
