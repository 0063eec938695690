// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerSession.h"

#include "core/DisplayText.h"
#include "core/FileDescriptor.h"
#include "player/PlayerChoice.h"
#include "player/PlayerProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quelmor {
namespace {

using Kind = PlayerCommand::Kind;

// A folder only this user may enter, or none.
bool isPrivateFolder(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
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
    ::mkdir(QFile::encodeName(base).constData(), 0700);
    if (isPrivateFolder(base))
        return base;
    // Someone else's, or something else, has the name: a folder for this run.
    static QTemporaryDir ownFolder(QDir::tempPath() + QStringLiteral("/quelmor-XXXXXX"));
    return ownFolder.isValid() ? ownFolder.path() : QString();
}

void PlayerSession::play(const std::string& stationName, const std::string& streamUrl)
{
    const QString station = displayText(stationName);
    // The URL ends at its first zero byte, as a command line would end it. The
    // player gets the characters the catalogue's bytes stand for, read by the
    // same rule as text for the screen.
    const QString url = displayText(std::string_view(streamUrl.c_str()));
    const QString folder = runtimeFolder();
    const QString mpvSocket = folder + QStringLiteral("/mpv.sock");
    QString why;
    const auto command = choosePlayer(
        url, PlayerSurroundings::ofThisProcess(mpvSocket),
        [&] { return folder.isEmpty() ? std::nullopt : playlistFor(folder, url); }, why);
    if (!command)
        return report(station, QString(), why);

    switch (command->kind) {
    case Kind::Mpv:
        // The mpv started before, by this launcher or one before it, plays the
        // new station in its window.
        if (switchMpv(mpvSocket, url))
            return;
        [[fallthrough]];
    case Kind::Other:
        if (current_)
            current_->terminate();
        return start(station, command->name, command->program, command->arguments, true);
    case Kind::SingleInstance:
    case Kind::Chosen:
    case Kind::Configured:
    case Kind::Opener:
        return start(station, command->name, command->program, command->arguments, false);
    }
}

void PlayerSession::start(const QString& station, const QString& playerName, const QString& program,
                          const QStringList& arguments, bool current)
{
    auto* player = new PlayerProcess(program, arguments, this);
    if (const auto why = player->start()) {
        delete player;
        return report(station, playerName, *why);
    }
    if (current)
        current_ = player;
    connect(player, &PlayerProcess::failedEarly, this,
            [this, station, playerName](const QString& why) { report(station, playerName, why); });
    // Watched until it ends, so that it is not left a zombie.
    connect(player, &PlayerProcess::ended, player, &QObject::deleteLater);
}

void PlayerSession::report(const QString& station, const QString& playerName, const QString& why)
{
    const QString who = playerName.isEmpty() ? QString() : QStringLiteral(" with ") + playerName;
    emit failed(QStringLiteral("\u201c%1\u201d could not be played%2: %3.").arg(station, who, why));
}

bool switchMpv(const QString& socketPath, const QString& url)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.isOpen() ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    const QByteArray command =
        QJsonDocument(
            QJsonObject{{QStringLiteral("command"),
                         QJsonArray{QStringLiteral("loadfile"), url, QStringLiteral("replace")}}})
            .toJson(QJsonDocument::Compact) +
        '\n';
    return ::send(socket.get(), command.constData(), std::size_t(command.size()), MSG_NOSIGNAL) ==
           command.size();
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
