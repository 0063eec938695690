// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace quelmor {

// Describes the MPRIS root and player interfaces as QObject metadata, which Qt D-Bus exports once
// MprisService registers its object. Answers that do not vary are constants given inline; the
// others are fetched from the service at each read. The property names, slot names and argument
// types are what D-Bus clients see, so changing one changes the interface itself.
class MprisService;

// The two MPRIS interfaces of MprisService's object, as Qt D-Bus exports
// them: each property and method here is one of the interface's, read from
// and handed to the service.

class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService& service);

    // Promises that Quit() has an effect, as canRaise() does for Raise(); both are handed on as
    // signals of the service.
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    // Neither adaptor here offers the MPRIS track list interface.
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    // The launcher plays its catalogue's stations, and opens nothing else.
    QStringList supportedUriSchemes() const { return {}; }
    // Empty like the URI schemes, in keeping with OpenUri's refusal.
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    // Slots are exported under their own names and D-Bus names are case-sensitive, hence the
    // capitals.
    void Raise();
    void Quit();

private:
    // Also the adaptor's QObject parent, so it outlives the adaptor's use of it.
    MprisService& service_;
};

// Rate, MinimumRate and MaximumRate share one getter, which makes 1.0 the whole range of rates
// offered.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayerAdaptor(MprisService& service);

    QString playbackStatus() const;
    // A live stream plays at its own pace, from where it is.
    double rate() const { return 1.0; }
    // The property is writable, but a written rate is dropped and the next read still gives 1.0.
    void setRate(double) {}
    QVariantMap metadata() const;
    double volume() const;
    void setVolume(double volume);
    // Constant, so a client cannot follow progress through it.
    qlonglong position() const { return 0; }
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    // Goes with the empty bodies of Seek and SetPosition; a change to one calls for the others.
    bool canSeek() const { return false; }
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // qlonglong travels as D-Bus's 64-bit integer, the type MPRIS uses for offsets and positions.
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString& uri);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisService& service_;
};

} // namespace quelmor
