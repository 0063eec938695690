// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerChoice.h"

#include "player/ExecLine.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace quelmor {
namespace {

using Kind = PlayerCommand::Kind;

struct KnownPlayer
{
    const char* name;
    Kind kind;
    // Whether "--" alone keeps every later argument from being read as an
    // option. Celluloid takes "--", but picks its "--mpv-..." options out of
    // the whole command line before it looks for the marker.
    bool markerIsEnough;
};

constexpr KnownPlayer kKnownPlayers[] = {
    {"mpv", Kind::Mpv, true},
    {"vlc", Kind::SingleInstance, true},
    {"celluloid", Kind::SingleInstance, false},
    {"mplayer", Kind::Other, true},
};

bool looksLikeOption(const QString& url)
{
    return url.startsWith(u'-');
}

// How a known player is started so that it shows its window with its
// controls, and takes a second station in that window.
QStringList knownArguments(const KnownPlayer& player, const QString& mpvSocket)
{
    const QString name = QString::fromLatin1(player.name);
    if (name == QStringLiteral("mpv"))
        // As mpv's own menu entry starts it, with a window also for a
        // stream of sound alone. Its error messages are kept to tell why it
        // ended; a status line is written only to a terminal.
        return {QStringLiteral("--player-operation-mode=pseudo-gui"),
                QStringLiteral("--input-ipc-server=") + mpvSocket, QStringLiteral("--terminal=yes"),
                QStringLiteral("--msg-level=all=error")};
    if (name == QStringLiteral("vlc"))
        // A second start hands the station to the running window, which plays it.
        return {QStringLiteral("--one-instance"), QStringLiteral("--no-playlist-enqueue")};
    return {};
}

// A program as a command line names it: a path, or a name to find on PATH.
QString programPath(const QString& program, const PlayerSurroundings& surroundings)
{
    if (program.contains(u'/'))
        return program;
    const QString found = surroundings.findProgram(program);
    // Not found: starting it reports that it was not found.
    return found.isEmpty() ? program : found;
}

std::optional<PlayerCommand> configuredPlayer(const QString& url,
                                              const PlayerSurroundings& surroundings, QString& why,
                                              bool& configured)
{
    configured = false;
    if (surroundings.settingsFile.isEmpty() || !QFileInfo(surroundings.settingsFile).isFile())
        return std::nullopt;
    const QSettings settings(surroundings.settingsFile, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("player"));
    // A value with an unquoted comma comes back as a list of its parts.
    const QString line = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QStringLiteral(","))
                             : value.toString();
    if (line.trimmed().isEmpty())
        return std::nullopt;
    configured = true;
    const QString name = QStringLiteral("the player set in ") + surroundings.settingsFile;
    QString broken;
    auto command = execCommand(line, url, broken);
    if (!command) {
        why = name + QStringLiteral(" is no command line: ") + broken;
        return std::nullopt;
    }
    if (command->urlAppended && looksLikeOption(url)) {
        why = QStringLiteral("the stream address begins with \"-\", which ") + name +
              QStringLiteral(" could take for an option (put %u where it is safe)");
        return std::nullopt;
    }
    const QString program = command->words.takeFirst();
    return PlayerCommand{Kind::Configured, program, programPath(program, surroundings),
                         command->words};
}

} // namespace

PlayerSurroundings PlayerSurroundings::ofThisProcess(const QString& mpvSocket)
{
    return {qEnvironmentVariable("QUELMOR_PLAYER"), userSettingsFile(), mpvSocket,
            [](const QString& program) { return QStandardPaths::findExecutable(program); }};
}

QString userSettingsFile()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!config.startsWith(u'/')) {
        const QString home = qEnvironmentVariable("HOME");
        if (!home.startsWith(u'/'))
            return {};
        config = home + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/quelmor/quelmor.conf");
}

std::optional<PlayerCommand> choosePlayer(const QString& url,
                                          const PlayerSurroundings& surroundings,
                                          const std::function<std::optional<QString>()>& playlist,
                                          QString& why)
{
    const QStringList urlArgument = url.isEmpty() ? QStringList() : QStringList{url};

    // How the chosen program reads its arguments is unknown, so it is never
    // handed one that looks like an option.
    if (!surroundings.chosen.isEmpty()) {
        if (looksLikeOption(url)) {
            why = QStringLiteral("the stream address begins with \"-\", which ") +
                  surroundings.chosen + QStringLiteral(" could take for an option");
            return std::nullopt;
        }
        return PlayerCommand{Kind::Chosen, surroundings.chosen,
                             programPath(surroundings.chosen, surroundings), urlArgument};
    }

    bool configured = false;
    if (auto command = configuredPlayer(url, surroundings, why, configured); command || configured)
        return command;

    for (const KnownPlayer& player : kKnownPlayers) {
        const QString name = QString::fromLatin1(player.name);
        const QString path = surroundings.findProgram(name);
        if (path.isEmpty())
            continue;
        if (!player.markerIsEnough && looksLikeOption(url)) {
            why = QStringLiteral("the stream address begins with \"-\", which ") + name +
                  QStringLiteral(" could take for an option");
            return std::nullopt;
        }
        QStringList arguments = knownArguments(player, surroundings.mpvSocket);
        if (!url.isEmpty())
            arguments << QStringLiteral("--") << url;
        return PlayerCommand{player.kind, name, path, arguments};
    }

    // A bare http URL would open a web browser; a playlist opens a media player.
    const QString opener = surroundings.findProgram(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        why = QStringLiteral("no media player was found: install mpv or VLC, or set one in ") +
              userSettingsFile();
        return std::nullopt;
    }
    const auto list = playlist();
    if (!list) {
        why = QStringLiteral("no playlist of the station could be written for the desktop's "
                             "player");
        return std::nullopt;
    }
    // An absolute path, never an option.
    return PlayerCommand{
        Kind::Opener, QStringLiteral("the desktop's player (xdg-open)"), opener, {*list}};
}

} // namespace quelmor
