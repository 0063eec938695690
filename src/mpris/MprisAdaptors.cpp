// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpris/MprisAdaptors.h"

#include "mpris/MprisService.h"

namespace quelmor {

// Passes D-Bus traffic on the two MPRIS interfaces to the MprisService behind them. Property reads
// answer from the service, mostly from its current state, while control methods and volume writes
// emit its "Asked" signals and change nothing here. Each adaptor is a child of the service, so
// QObject ownership deletes it along with the service its reference points to.
MprisRootAdaptor::MprisRootAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), service_(service)
{}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Quelmor");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return service_.desktopEntry();
}

void MprisRootAdaptor::Raise()
{
    emit service_.raiseAsked();
}

void MprisRootAdaptor::Quit()
{
    emit service_.quitAsked();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), service_(service)
{}

// Shares playbackStatusName with MprisService::show(), so a read and a change signal spell the
// status alike.
QString MprisPlayerAdaptor::playbackStatus() const
{
    return playbackStatusName(service_.state().status);
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return service_.metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return service_.state().volume;
}

// Passes the value on as received, without limiting its range; volume() goes on giving the old one
// until show() brings a new state.
void MprisPlayerAdaptor::setVolume(double volume)
{
    emit service_.volumeAsked(volume);
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return service_.state().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return service_.state().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return service_.state().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return service_.state().canPause;
}

void MprisPlayerAdaptor::Next()
{
    emit service_.nextAsked();
}

void MprisPlayerAdaptor::Previous()
{
    emit service_.previousAsked();
}

void MprisPlayerAdaptor::Pause()
{
    emit service_.pauseAsked();
}

void MprisPlayerAdaptor::PlayPause()
{
    // The choice between playing and pausing is left to the signal's receiver.
    emit service_.playPauseAsked();
}

void MprisPlayerAdaptor::Stop()
{
    emit service_.stopAsked();
}

void MprisPlayerAdaptor::Play()
{
    emit service_.playAsked();
}

// CanSeek is false: a desktop that seeks all the same is ignored, as MPRIS
// asks of a player that cannot.
void MprisPlayerAdaptor::Seek(qlonglong) {}

// Ignored for the same reason as Seek.
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

void MprisPlayerAdaptor::OpenUri(const QString&)
{
    // An error reply tells the caller that the URI was not opened, where an empty body would look
    // like success.
    service_.refuseCall(QStringLiteral("Quelmor plays the stations of its catalogue only"));
}

} // namespace quelmor
