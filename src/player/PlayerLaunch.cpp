#include "player/PlayerLaunch.h"

#include "core/DisplayText.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <optional>
#include <string_view>

namespace quelmor {
namespace {

struct Launch
{
    QString program;
    QStringList arguments;
};

struct KnownPlayer
{
    const char* name;
    // Whether "--" alone keeps every later argument from being read as an
    // option. Celluloid takes "--", but picks its "--mpv-..." options out of
    // the whole command line before it looks for the marker.
    bool markerIsEnough;
};

constexpr KnownPlayer knownPlayers[] = {
    {"mpv", true}, {"vlc", true}, {"celluloid", false}, {"mplayer", true}};

bool looksLikeOption(const QString& url)
{
    return url.startsWith(u'-');
}

// Playlists live in a folder of our own, made with a name no one else can
// take, and made again should something clear the temporary files away. They
// must outlive the call: the player reads them later.
QString playlistFolder()
{
    static QString folder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quelmor-XXXXXX"));
        dir.setAutoRemove(false);
        folder = dir.isValid() ? dir.path() : QString();
    }
    return folder;
}

// A one-entry playlist holding the URL (none for an empty URL), or an empty
// text when it cannot be written.
QString writePlaylist(const QString& url)
{
    // A line break would split the URL into two entries.
    if (url.contains(u'\n') || url.contains(u'\r'))
        return {};
    const QString folder = playlistFolder();
    if (folder.isEmpty())
        return {};
    QTemporaryFile file(folder + QStringLiteral("/station-XXXXXX.m3u"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    QByteArray text("#EXTM3U\n");
    if (!url.isEmpty())
        text += url.toUtf8() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

std::optional<Launch> playerLaunch(const QString& url)
{
    const QStringList urlArgument = url.isEmpty() ? QStringList() : QStringList{url};

    // How the chosen program reads its arguments is unknown, so it is never
    // handed one that looks like an option.
    const QString chosen = qEnvironmentVariable("QUELMOR_PLAYER");
    if (!chosen.isEmpty()) {
        if (looksLikeOption(url))
            return std::nullopt;
        return Launch{chosen, urlArgument};
    }

    for (const KnownPlayer& player : knownPlayers) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(player.name));
        if (path.isEmpty())
            continue;
        if (!player.markerIsEnough && looksLikeOption(url))
            return std::nullopt;
        return Launch{path, url.isEmpty() ? QStringList() : QStringList{QStringLiteral("--"), url}};
    }

    // A bare http URL would open a web browser; a playlist opens a media player.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return std::nullopt;
    const QString playlist = writePlaylist(url);
    if (playlist.isEmpty())
        return std::nullopt;
    return Launch{opener, {playlist}}; // an absolute path, never an option
}

} // namespace

bool launchPlayer(const std::string& streamUrl)
{
    // The URL ends at its first zero byte, as a command line would end it. The
    // player gets the characters the catalogue's bytes stand for, read by the
    // same rule as text for the screen.
    const QString url = displayText(std::string_view(streamUrl.c_str()));
    const auto launch = playerLaunch(url);
    return launch && QProcess::startDetached(launch->program, launch->arguments);
}

} // namespace quelmor
