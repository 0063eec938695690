// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpris/MprisService.h"

#include "mpris/MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace quelmor {
namespace {

// Keeps the player's state and publishes it on D-Bus as an MPRIS object. The constructor creates
// the adaptors that answer clients, serve() exports the object and claims a name for it, and the
// destructor withdraws both. show() replaces the state and announces just the properties that
// differ. It may be called before serve(): the state is kept without a signal, and clients read it
// once the object is served.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace

const QString MprisService::kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisService::kServiceName = QStringLiteral("org.mpris.MediaPlayer2.quelmor");

QString playbackStatusName(MprisState::Status status)
{
    switch (status) {
    case MprisState::Status::Playing:
        return QStringLiteral("Playing");
    case MprisState::Status::Paused:
        return QStringLiteral("Paused");
    case MprisState::Status::Stopped:
        break;
    }
    // Stopped leaves the switch to end here, so the function returns a valid MPRIS name for a
    // value outside the enumeration too.
    return QStringLiteral("Stopped");
}

MprisService::MprisService(QDBusConnection bus, QString desktopEntry, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), desktopEntry_(std::move(desktopEntry))
{
    // No pointers are kept: the adaptors make themselves children of this object, which deletes
    // them. They exist before serve() can export them.
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);
}

MprisService::~MprisService()
{
    // A failed serve() has already withdrawn the object, so there is nothing to undo.
    if (!isServed())
        return;
    // The name goes first, the reverse of serve(), so it does not point to a missing object.
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(kObjectPath);
}

bool MprisService::serve()
{
    if (isServed())
        return true;
    // The object is exported before a name is claimed, so a desktop that reacts to the new name
    // can read the properties at once.
    if (!bus_.isConnected() ||
        !bus_.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // A second launcher, of another catalogue, is a second player: MPRIS
    // names each instance of a player so.
    const QString names[] = {
        kServiceName,
        kServiceName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid())};
    // Tried in order until one is granted; process 4321 would fall back to the plain name followed
    // by ".instance4321".
    for (const QString& name : names)
        if (bus_.registerService(name)) {
            // The destructor has to release the name that was granted, which may be the second.
            serviceName_ = name;
            return true;
        }
    // With neither name granted the export is undone, so a later call can start afresh.
    bus_.unregisterObject(kObjectPath);
    return false;
}

QVariantMap MprisService::metadata() const
{
    if (!state_.track)
        // What MPRIS names the track of a player that has none.
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/"
                                                                    "TrackList/NoTrack")))}};
    const MprisState::Track& track = *state_.track;
    // The id is wrapped as an object path because a plain QString would go out as a D-Bus string,
    // not the type MPRIS gives it.
    QVariantMap map{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(track.id))},
        {QStringLiteral("xesam:title"), track.title},
        {QStringLiteral("xesam:url"), track.url}};
    // The key is left out rather than sent with an empty URL.
    if (!track.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    return map;
}

void MprisService::refuseCall(const QString& why)
{
    // A call from within the process has no D-Bus message to answer.
    if (calledFromDBus())
        sendErrorReply(QDBusError::NotSupported, why);
}

void MprisService::show(const MprisState& state)
{
    // The new state is stored before the comparisons, so metadata() below describes the new track,
    // and a state shown while not served is still kept.
    const MprisState before = std::exchange(state_, state);
    if (!isServed() || before == state)
        return;
    // The keys must match the property names MprisPlayerAdaptor declares. When the volume alone
    // goes from 0.5 to 0.4, the map holds just Volume.
    QVariantMap changed;
    if (before.status != state.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatusName(state.status));
    if (before.track != state.track)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (before.volume != state.volume)
        changed.insert(QStringLiteral("Volume"), state.volume);
    if (before.canPlay != state.canPlay)
        changed.insert(QStringLiteral("CanPlay"), state.canPlay);
    if (before.canPause != state.canPause)
        changed.insert(QStringLiteral("CanPause"), state.canPause);
    if (before.canGoNext != state.canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), state.canGoNext);
    if (before.canGoPrevious != state.canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), state.canGoPrevious);
    // Built by hand because Qt D-Bus does not send this signal for an adaptor's properties by
    // itself.
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and the names of properties invalidated
    // without a value; the last is empty because each change carries its value.
    signal << kPlayerInterface << changed << QStringList();
    bus_.send(signal);
}

} // namespace quelmor
