// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerSession.h"

#include "core/StreamAddress.h"
#include "platform/linux/DisplayText.h"
#include "player/MpvSwitch.h"
#include "player/PlayerChoice.h"
#include "player/PlayerProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {
namespace {

using Kind = PlayerCommand::Kind;

// The launcher's own folder for a user is the first of its usual name and
// these many numbered ones beside it that is a folder of this user's alone.
// The names are the same at every start, so that a start finds the mpv an
// earlier one left playing; someone who takes them all leaves mpv without a
// control socket, not the station unplayed.
constexpr int kOtherFolderNames = 8;

// A folder only this user may enter, or none. A link is none, wherever it
// leads.
bool isPrivateFolder(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// What holds mpv's socket and did not take a station is moved out of the
// way, so that a new mpv can listen there; the name of the one set aside
// before is used again.
void setAside(const QString& socketPath)
{
    ::rename(QFile::encodeName(socketPath).constData(),
             QFile::encodeName(socketPath + QStringLiteral(".stale")).constData());
}

} // namespace

PlayerSession::PlayerSession(QObject* parent) : QObject(parent) {}

// Players that are still running play on.
PlayerSession::~PlayerSession() = default;

QString PlayerSession::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = runtime.startsWith(u'/')
                             ? runtime + QStringLiteral("/quelmor")
                             : QDir::tempPath() + QStringLiteral("/quelmor-%1").arg(::geteuid());
    for (int n = 0; n <= kOtherFolderNames; ++n) {
        const QString folder = n == 0 ? base : base + QStringLiteral("-%1").arg(n);
        // Made for this user alone; a name that is taken is only looked at.
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (isPrivateFolder(folder))
            return folder;
    }
    return {};
}

void PlayerSession::play(const std::string& stationName, const std::string& streamUrl)
{
    const QString station = displayText(stationName);
    // The URL ends at its first zero byte, as a command line would end it. The
    // player gets the characters the catalogue's bytes stand for, read by the
    // same rule as text for the screen.
    const QString url = displayText(std::string_view(streamUrl.c_str()));
    if (url.isEmpty())
        return report(station, QString(), QStringLiteral("it has no stream address"));
    // Players take local files and pseudo-protocols that write files, too.
    if (!isNetworkStreamAddress(url.toUtf8().toStdString()))
        return report(station, QString(),
                      QStringLiteral("its stream address is not a network address"));
    const QString folder = runtimeFolder();
    const QString mpvSocket = folder.isEmpty() ? QString() : folder + QStringLiteral("/mpv.sock");
    QString why;
    const auto command = choosePlayer(
        url, PlayerSurroundings::ofThisProcess(mpvSocket),
        [&] { return folder.isEmpty() ? std::nullopt : playlistFor(folder, url); }, why);
    if (!command)
        return report(station, QString(), why);

    // This click wins over one still waiting for mpv's answer.
    delete pendingSwitch_;
    switch (command->kind) {
    case Kind::Mpv:
        // The mpv started before, by this launcher or one before it, plays the
        // new station in its window.
        if (!mpvSocket.isEmpty())
            return switchMpv(station, *command, mpvSocket, url);
        [[fallthrough]];
    case Kind::Other:
        return replaceCurrent(station, *command);
    case Kind::SingleInstance:
    case Kind::Chosen:
    case Kind::Configured:
    case Kind::Opener:
        return start(station, *command, false);
    }
}

void PlayerSession::switchMpv(const QString& station, const PlayerCommand& command,
                              const QString& socketPath, const QString& url)
{
    auto* handOver = new MpvSwitch(socketPath, url, this);
    pendingSwitch_ = handOver;
    connect(handOver, &MpvSwitch::finished, this,
            [this, handOver, station, command, socketPath](bool taken) {
                handOver->deleteLater();
                if (taken)
                    return;
                setAside(socketPath);
                replaceCurrent(station, command);
            });
    handOver->start();
}

void PlayerSession::replaceCurrent(const QString& station, const PlayerCommand& command)
{
    if (current_)
        current_->terminate();
    start(station, command, true);
}

void PlayerSession::start(const QString& station, const PlayerCommand& command, bool current)
{
    auto* player = new PlayerProcess(command.program, command.arguments, this);
    if (const auto why = player->start()) {
        delete player;
        return report(station, command.name, *why);
    }
    if (current)
        current_ = player;
    connect(
        player, &PlayerProcess::failedEarly, this,
        [this, station, name = command.name](const QString& why) { report(station, name, why); });
    // Watched until it ends, so that it is not left a zombie.
    connect(player, &PlayerProcess::ended, player, &QObject::deleteLater);
}

void PlayerSession::report(const QString& station, const QString& playerName, const QString& why)
{
    const QString who = playerName.isEmpty() ? QString() : QStringLiteral(" with ") + playerName;
    emit failed(QStringLiteral("\u201c%1\u201d could not be played%2: %3.").arg(station, who, why));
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
