// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerSession.h"

#include "core/ShownText.h"
#include "core/StreamAddress.h"
#include "platform/linux/DisplayText.h"
#include "player/MpvLink.h"
#include "player/MpvReasons.h"
#include "player/MpvSwitch.h"
#include "player/PlayerProcess.h"
#include "player/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <string_view>
#include <unistd.h>

namespace quelmor {
namespace {

using Kind = PlayerCommand::Kind;

// What holds mpv's socket and did not take a station is moved out of the
// way, so that a new mpv can listen there; the name of the one set aside
// before is used again.
void setAside(const QString& socketPath)
{
    ::rename(QFile::encodeName(socketPath).constData(),
             QFile::encodeName(socketPath + QStringLiteral(".stale")).constData());
}

// A station's name as a window shows it, in a message or as a player's
// title: a catalogue's name may be megabytes long.
QString titleOf(const std::string& name)
{
    return displayText(shownText(name));
}

// A new mpv shows the station as the next one is shown by MpvSwitch: titled
// with its name, its logo as the picture of the sound, in a small window
// beside the launcher. The options go before the "--" that ends them.
void showStation(PlayerCommand& command, const PlayRequest& request)
{
    QStringList options{QStringLiteral("--force-media-title=") + titleOf(request.name),
                        QStringLiteral("--autofit=%1x%2")
                            .arg(PlayerSession::kWindowSize.width())
                            .arg(PlayerSession::kWindowSize.height())};
    // mpv's geometry has no room for a place left of or above the screen's
    // origin; the window manager places it then.
    if (request.windowAt && request.windowAt->x() >= 0 && request.windowAt->y() >= 0)
        options.append(QStringLiteral("--geometry=+%1+%2")
                           .arg(request.windowAt->x())
                           .arg(request.windowAt->y()));
    // Appended as one path, never split at a colon as a list would be.
    if (!request.logoFile.isEmpty())
        options.append(QStringLiteral("--cover-art-files-append=") + request.logoFile);
    auto marker = command.arguments.indexOf(QStringLiteral("--"));
    if (marker < 0)
        marker = command.arguments.size();
    for (const QString& option : options)
        command.arguments.insert(marker++, option);
}

// mpv, known or set by the user, writes its messages, the cause of a
// failure included, to its standard output, and words them its own way.
bool runsMpv(const PlayerCommand& command)
{
    return command.kind == Kind::Mpv || command.program.section(u'/', -1) == QStringLiteral("mpv");
}

} // namespace

PlayerSession::PlayerSession(QObject* parent) : QObject(parent)
{
    failureHold_.setSingleShot(true);
    connect(&failureHold_, &QTimer::timeout, this, &PlayerSession::tellHeldFailure);
    startClock_.setSingleShot(true);
    // The patience the user is told of, to the millisecond rather than
    // within the 5 % a coarse timer takes.
    startClock_.setTimerType(Qt::PreciseTimer);
    connect(&startClock_, &QTimer::timeout, this, &PlayerSession::startedTooSlowly);
}

// Players that are still running play on.
PlayerSession::~PlayerSession() = default;

QString PlayerSession::runtimeFolder()
{
    return findRuntimeFolder(runtimeFolderPlaces());
}

bool PlayerSession::isSteerable() const
{
    return link_ && link_->isOpen();
}

void PlayerSession::play(const PlayRequest& request)
{
    const QString station = titleOf(request.name);
    // The URL ends at its first zero byte, as a command line would end it. The
    // player gets the characters the catalogue's bytes stand for, read by the
    // same rule as text for the screen.
    const QString url = displayText(std::string_view(request.streamUrl.c_str()));
    if (url.isEmpty())
        return report(station, QString(), QStringLiteral("it has no stream address"));
    // Players take local files and pseudo-protocols that write files, too.
    if (!isNetworkStreamAddress(url.toUtf8().toStdString()))
        return report(station, QString(),
                      QStringLiteral("its stream address is not a network address"));
    const QString folder = runtimeFolder();
    const QString mpvSocket = folder.isEmpty() ? QString() : folder + QStringLiteral("/mpv.sock");
    QString why;
    auto command = choosePlayer(
        url, PlayerSurroundings::ofThisProcess(mpvSocket),
        [&] { return folder.isEmpty() ? std::nullopt : playlistFor(folder, url); }, why);
    if (!command)
        return report(station, QString(), why);

    // This click wins over one still waiting for mpv's answer, or for the
    // player before to end.
    delete pendingSwitch_;
    pending_.reset();
    // The desktop's player is out of reach once it has its playlist: the
    // launcher cannot tell what it plays, nor stop it.
    if (command->kind == Kind::Opener) {
        start(station, *command, false);
        return;
    }
    endPlayersBut(command->kind);
    begin(request);
    switch (command->kind) {
    case Kind::Mpv:
        showStation(*command, request);
        // The mpv started before, by this launcher or one before it, plays the
        // new station in its window.
        if (!mpvSocket.isEmpty())
            return switchMpv(station, *command, mpvSocket, url);
        return replaceCurrent(station, *command);
    case Kind::SingleInstance:
        // Its running window takes the station from the new start, which
        // then ends.
        if (current_ && current_->isRunning() && current_->program() == command->program) {
            start(station, *command, false);
            return;
        }
        return replaceCurrent(station, *command);
    case Kind::Chosen:
    case Kind::Configured:
    case Kind::Other:
    case Kind::Opener:
        return replaceCurrent(station, *command);
    }
}

void PlayerSession::begin(const PlayRequest& request)
{
    // A failure held for the words of the player before is told as it is.
    tellHeldFailure();
    station_ = request;
    mpvSocket_.clear();
    playback_ = Playback::Playing;
    told_ = false;
    steered_ = isSteerable();
    ++generation_;
    startClock_.stop();
    emit changed();
}

// One player at a time: a player of another kind than the next one's ends
// before the next starts (replaceCurrent waits for it).
void PlayerSession::endPlayersBut(PlayerCommand::Kind kind)
{
    if (kind == PlayerCommand::Kind::Mpv)
        return;
    if (link_) {
        link_->stop();
        link_.reset();
    }
}

void PlayerSession::switchMpv(const QString& station, const PlayerCommand& command,
                              const QString& socketPath, const QString& url)
{
    mpvSocket_ = socketPath;
    // A player of another kind started before stops for mpv; its end is
    // no end of this station.
    if (current_ && current_->isRunning() && currentKind_ != PlayerCommand::Kind::Mpv)
        std::exchange(current_, nullptr)->end();
    startClock_.start(kStartPatience);
    if (link_ && link_->isOpen() && link_->socketPath() == socketPath)
        return sendSwitch(station, command, socketPath, url);
    // The link is open before the switch, so that it hears the new stream
    // from its start, a failure at once included.
    auto link = std::make_unique<MpvLink>(socketPath);
    MpvLink* opening = link.get();
    listenTo(std::move(link));
    connect(opening, &MpvLink::opened, this,
            [this, opening, station, command, socketPath, url, played = generation_](bool open) {
                if (!open && link_.get() == opening)
                    link_.reset();
                // Stopped, or another station chosen, meanwhile.
                if (played == generation_)
                    sendSwitch(station, command, socketPath, url);
            });
    opening->open(false);
}

void PlayerSession::sendSwitch(const QString& station, const PlayerCommand& command,
                               const QString& socketPath, const QString& url)
{
    // What mpv played before the switch is no concern of this station's;
    // and a station chosen is heard, also when mpv was paused.
    entriesBefore_ = link_ ? link_->lastEntry() : 0;
    if (isSteerable())
        link_->setPaused(false);
    const MpvLook look{station, station_ ? station_->logoFile : QString()};
    auto* handOver = new MpvSwitch(socketPath, url, look, this);
    pendingSwitch_ = handOver;
    connect(handOver, &MpvSwitch::finished, this,
            [this, handOver, station, command, socketPath](bool taken) {
                handOver->deleteLater();
                // An mpv that took the station while the link heard one
                // that went is heard in its place.
                if (taken && !isSteerable())
                    hear(socketPath);
                if (taken)
                    return;
                // What holds the socket is no mpv that plays for the launcher.
                link_.reset();
                setAside(socketPath);
                replaceCurrent(station, command);
            });
    handOver->start();
}

void PlayerSession::listenTo(std::unique_ptr<MpvLink> link)
{
    link_ = std::move(link);
    MpvLink* heard = link_.get();
    // Whether pause and volume reach the player is known once it is open.
    connect(heard, &MpvLink::opened, this, [this](bool open) {
        steered_ = steered_ || open;
        emit changed();
    });
    connect(heard, &MpvLink::started, this, [this] { startClock_.stop(); });
    connect(heard, &MpvLink::ended, this, &PlayerSession::linkEnded);
    connect(heard, &MpvLink::idle, this, &PlayerSession::stopped);
    connect(heard, &MpvLink::closed, this, [this, heard] { linkClosed(heard); });
    connect(heard, &MpvLink::pausedChanged, this, [this](bool paused) {
        if (playback_ == Playback::Stopped)
            return;
        playback_ = paused ? Playback::Paused : Playback::Playing;
        emit changed();
    });
    connect(heard, &MpvLink::volumeChanged, this, [this](double percent) {
        volume_ = percent / 100;
        emit volumeChanged(volume_);
    });
    emit changed();
}

// The mpv heard went: closed by the user, or its playlist over. While a
// switch or a start is under way, that tells of the station before; and an
// mpv on the socket now is one that took the station meanwhile, which is
// heard in its place. Only with none there has the station stopped.
void PlayerSession::linkClosed(MpvLink* heard)
{
    const QString socketPath = heard->socketPath();
    if (link_.get() == heard)
        link_.release()->deleteLater();
    if (pendingSwitch_ || pending_ || playback_ == Playback::Stopped)
        return;
    hear(socketPath);
}

void PlayerSession::hear(const QString& socketPath)
{
    auto link = std::make_unique<MpvLink>(socketPath);
    MpvLink* opening = link.get();
    listenTo(std::move(link));
    connect(opening, &MpvLink::opened, this, [this, opening, played = generation_](bool open) {
        if (open)
            return;
        if (link_.get() == opening)
            link_.reset();
        if (played == generation_)
            stopped();
    });
    opening->open(false);
}

// Tells whatever mpv listens on the socket to stop, on a connection of its
// own: the one the station went to, unheard.
void PlayerSession::stopMpvAt(const QString& socketPath)
{
    auto* once = new MpvLink(socketPath, this);
    connect(once, &MpvLink::opened, once, [once](bool open) {
        if (open)
            once->stop();
        // Long enough for the command to be written; an mpv that stops goes
        // sooner, and takes the connection with it.
        QTimer::singleShot(MpvSwitch::kAnswerTime, once, &QObject::deleteLater);
    });
    connect(once, &MpvLink::closed, once, &QObject::deleteLater);
    once->open(false);
}

void PlayerSession::linkEnded(qint64 entry, const QString& reason, const QString& fileError,
                              const QStringList& messages)
{
    if (entry != 0 && entry <= entriesBefore_)
        return;
    if (reason == QStringLiteral("error") && station_ && !told_) {
        QString why = mpvFailureReason(fileError, messages);
        const bool known = !why.isEmpty();
        if (!known) {
            why = fileError.isEmpty() ? QStringLiteral("its stream failed") : fileError;
            if (!messages.isEmpty())
                why += QStringLiteral(": ") + messages.back();
        }
        const QString station = titleOf(station_->name);
        // An mpv of the launcher's, just started, failed before the link
        // asked for its messages; its error output says why as it ends,
        // which it does at once.
        if (!known && current_ && current_->isRunning() &&
            currentKind_ == PlayerCommand::Kind::Mpv) {
            told_ = true;
            held_ = HeldFailure{station, why};
            failureHold_.start(kFailureHold);
            return stopped();
        }
        tell(station, QStringLiteral("mpv"), why);
    }
    stopped();
}

void PlayerSession::tellHeldFailure()
{
    failureHold_.stop();
    if (const auto held = std::exchange(held_, std::nullopt))
        report(held->station, QStringLiteral("mpv"), held->why);
}

void PlayerSession::startedTooSlowly()
{
    if (playback_ == Playback::Stopped || !station_ || !isSteerable())
        return;
    tell(titleOf(station_->name), QStringLiteral("mpv"),
         QStringLiteral("the stream did not start within %1 s").arg(kStartPatience.count()));
    stop();
}

void PlayerSession::replaceCurrent(const QString& station, const PlayerCommand& command)
{
    pending_ = Pending{station, command};
    if (current_ && current_->isRunning()) {
        current_->end();
        return;
    }
    startPending();
}

void PlayerSession::startPending()
{
    const Pending next = *std::exchange(pending_, std::nullopt);
    PlayerProcess* player = start(next.station, next.command, true);
    if (!player)
        return;
    // What the player before told on its way out was of its own station.
    if (playback_ == Playback::Stopped && !told_) {
        playback_ = Playback::Playing;
        emit changed();
    }
    if (next.command.kind != PlayerCommand::Kind::Mpv)
        return;
    // A new mpv: heard through its socket once it has opened it.
    const auto option = std::find_if(
        next.command.arguments.cbegin(), next.command.arguments.cend(),
        [](const QString& word) { return word.startsWith(QStringLiteral("--input-ipc-server=")); });
    if (option == next.command.arguments.cend())
        return;
    auto link = std::make_unique<MpvLink>(option->section(u'=', 1));
    MpvLink* opening = link.get();
    entriesBefore_ = 0;
    listenTo(std::move(link));
    connect(opening, &MpvLink::opened, this, [this, opening](bool open) {
        if (open || link_.get() != opening)
            return;
        // An mpv without its socket plays all the same, unheard.
        link_.reset();
        startClock_.stop();
        emit changed();
    });
    startClock_.start(kStartPatience);
    opening->open(true);
}

PlayerProcess* PlayerSession::start(const QString& station, const PlayerCommand& command,
                                    bool current)
{
    const bool handsOn = command.kind == Kind::SingleInstance || command.kind == Kind::Opener;
    auto* player = new PlayerProcess(command.program, command.arguments,
                                     handsOn ? PlayerProcess::Handing::MayHandOn
                                             : PlayerProcess::Handing::None,
                                     runsMpv(command) ? PlayerProcess::Messages::OnBothOutputs
                                                      : PlayerProcess::Messages::OnErrorOutput,
                                     this);
    if (const auto why = player->start()) {
        delete player;
        report(station, command.name, *why);
        if (current)
            stopped();
        return nullptr;
    }
    if (current) {
        current_ = player;
        currentKind_ = command.kind;
    }
    connect(player, &PlayerProcess::failedEarly, this,
            [this, player, station, command](const QString& why, const QStringList& lastLines) {
                failedEarly(player, station, command, why, lastLines);
            });
    connect(player, &PlayerProcess::ended, this, [this, player] { currentEnded(player); });
    // Watched until it ends, so that it is not left a zombie.
    connect(player, &PlayerProcess::ended, player, &QObject::deleteLater);
    return player;
}

void PlayerSession::failedEarly(PlayerProcess* player, const QString& station,
                                const PlayerCommand& command, QString why,
                                const QStringList& lastLines)
{
    // The player of the station playing, and no other start waits for it.
    const bool playing = player == current_ && !pending_;
    // mpv's socket told of the failure, and it waits for these words.
    if (playing && held_) {
        failureHold_.stop();
        held_.reset();
        told_ = false;
    }
    // That station has been told of already, through mpv's socket.
    if (playing && told_)
        return;
    if (runsMpv(command))
        if (const QString reason = mpvFailureReason({}, lastLines); !reason.isEmpty())
            why = reason + QStringLiteral("; ") + why;
    // mpv may have been switched to another station since its start.
    if (playing)
        tell(station_ ? titleOf(station_->name) : station, command.name, why);
    else
        report(station, command.name, why);
}

void PlayerSession::currentEnded(PlayerProcess* player)
{
    if (player != current_)
        return;
    tellHeldFailure();
    current_ = nullptr;
    if (pending_)
        return startPending();
    stopped();
}

void PlayerSession::stop()
{
    ++generation_;
    delete pendingSwitch_;
    pending_.reset();
    startClock_.stop();
    if (isSteerable()) {
        link_->stop();
        // mpv goes when told to stop: no failure of its own.
        if (current_)
            current_->expectEnd();
    } else if (current_ && current_->isRunning())
        current_->end();
    else if (!mpvSocket_.isEmpty() && playback_ != Playback::Stopped)
        stopMpvAt(mpvSocket_);
    stopped();
}

void PlayerSession::setPaused(bool paused)
{
    if (isSteerable() && playback_ != Playback::Stopped)
        link_->setPaused(paused);
}

void PlayerSession::setVolume(double volume)
{
    if (isSteerable())
        link_->setVolume(std::clamp(volume, 0.0, 1.0) * 100);
}

void PlayerSession::stopped()
{
    startClock_.stop();
    if (playback_ == Playback::Stopped)
        return;
    playback_ = Playback::Stopped;
    emit changed();
}

// A failure of the station playing: told once, and it plays no more.
void PlayerSession::tell(const QString& station, const QString& playerName, const QString& why)
{
    told_ = true;
    report(station, playerName, why);
    stopped();
}

void PlayerSession::report(const QString& station, const QString& playerName, const QString& why)
{
    const QString who = playerName.isEmpty() ? QString() : QStringLiteral(" with ") + playerName;
    // The reason may quote the player or the server at length.
    const QString reason = displayText(shownText(why.toStdString()));
    emit failed(
        QStringLiteral("\u201c%1\u201d could not be played%2: %3.").arg(station, who, reason));
}

std::optional<QPoint> windowBeside(const QRect& launcher, const QRect& screen, const QSize& size)
{
    // A gap a window manager's shadow fits in.
    constexpr int kGap = 8;
    const QRect candidates[] = {
        QRect(QPoint(launcher.right() + 1 + kGap, launcher.top()), size),
        QRect(QPoint(launcher.left() - kGap - size.width(), launcher.top()), size),
        QRect(QPoint(launcher.left(), launcher.bottom() + 1 + kGap), size),
        QRect(QPoint(launcher.left(), launcher.top() - kGap - size.height()), size),
    };
    for (QRect place : candidates) {
        // Slid along the launcher's edge to stay on the screen.
        if (place.bottom() > screen.bottom())
            place.moveBottom(screen.bottom());
        if (place.right() > screen.right())
            place.moveRight(screen.right());
        place.moveTop(std::max(place.top(), screen.top()));
        place.moveLeft(std::max(place.left(), screen.left()));
        if (screen.contains(place) && !place.intersects(launcher))
            return place.topLeft();
    }
    return std::nullopt;
}

std::optional<QString> playlistFor(const QString& folder, const QString& url)
{
    // A line break would split the URL into two entries.
    if (url.contains(u'\n') || url.contains(u'\r'))
        return std::nullopt;
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    QSaveFile file(folder + QStringLiteral("/station-") + name + QStringLiteral(".m3u"));
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    QByteArray text("#EXTM3U\n");
    if (!url.isEmpty())
        text += url.toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.commit())
        return std::nullopt;
    return file.fileName();
}

} // namespace quelmor
