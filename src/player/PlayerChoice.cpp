// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerChoice.h"

#include "catalogue/CatalogueLocations.h"
#include "core/PlayerSetting.h"
#include "platform/Files.h"
#include "player/ExecLine.h"

#include <QDir>
#include <QFileInfo>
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

// Where PATH is unset, the folders the C library's execvp looks in then.
constexpr char kDefaultPath[] = "/bin:/usr/bin";

const KnownPlayer* knownPlayer(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    for (const KnownPlayer& player : kKnownPlayers)
        if (name == QLatin1StringView(player.name))
            return &player;
    return nullptr;
}

bool looksLikeOption(const QString& url)
{
    return url.startsWith(u'-');
}

// How a known player is started so that it shows its window with its
// controls, and takes a second station in that window.
QStringList knownArguments(const KnownPlayer& player, const QString& mpvSocket)
{
    const QString name = QString::fromLatin1(player.name);
    if (name == QStringLiteral("mpv")) {
        // As mpv's own menu entry starts it, with a window also for a
        // stream of sound alone. Its warnings and errors are kept to tell
        // why it ended (FFmpeg tells an HTTP error as a warning); a status
        // line is written only to a terminal. A stream that fails is not
        // handed to youtube-dl, which has nothing to say of a station.
        QStringList arguments{QStringLiteral("--player-operation-mode=pseudo-gui"),
                              QStringLiteral("--terminal=yes"),
                              QStringLiteral("--msg-level=all=warn"), QStringLiteral("--ytdl=no")};
        // Without a folder of the launcher's own for it, mpv has no control
        // socket, and each station starts it anew.
        if (!mpvSocket.isEmpty())
            arguments.insert(1, QStringLiteral("--input-ipc-server=") + mpvSocket);
        return arguments;
    }
    if (name == QStringLiteral("vlc"))
        // A second start hands the station to the running window, which plays it.
        return {QStringLiteral("--one-instance"), QStringLiteral("--no-playlist-enqueue")};
    return {};
}

// The arguments with each one that begins with the URL past a "--": the
// line's own, or one added at the end with those arguments moved behind it,
// so that the options written after %u stay options.
QStringList behindMarker(const ExecCommand& command)
{
    const QString marker = QStringLiteral("--");
    QStringList kept;
    QStringList moved;
    bool marked = false;
    for (qsizetype i = 1; i < command.words.size(); ++i) {
        const QString& word = command.words[i];
        if (!marked && command.startingWithUrl.contains(i)) {
            moved.append(word);
            continue;
        }
        kept.append(word);
        marked = marked || word == marker;
    }
    if (moved.isEmpty())
        return kept;
    if (!marked)
        kept.append(marker);
    return kept + moved;
}

// The arguments the command's program is given; none, with the reason in
// `why`, when it could take the URL for an option.
std::optional<QStringList> safeArguments(const ExecCommand& command, const QString& url,
                                         const QString& name, QString& why)
{
    const KnownPlayer* known = knownPlayer(command.words.front());
    // How another program reads its arguments is unknown, and Celluloid
    // looks for options of its own past "--".
    if (!command.startingWithUrl.isEmpty() && looksLikeOption(url) &&
        (!known || !known->markerIsEnough)) {
        why = QStringLiteral("the stream address begins with \"-\", which ") + name +
              QStringLiteral(" could take for an option");
        return std::nullopt;
    }
    if (known)
        return behindMarker(command);
    return command.words.mid(1);
}

// A program as a command line names it: a path, or a name found on PATH.
// A name PATH does not have stays bare, which PlayerProcess reports as not
// found.
QString programPath(const QString& program, const PlayerSurroundings& surroundings)
{
    if (program.contains(u'/'))
        return program;
    const QString found = surroundings.findProgram(program);
    return found.isEmpty() ? program : found;
}

std::optional<PlayerCommand> commandOf(Kind kind, const QString& name, const ExecCommand& command,
                                       const QString& url, const PlayerSurroundings& surroundings,
                                       QString& why)
{
    const auto arguments = safeArguments(command, url, name, why);
    if (!arguments)
        return std::nullopt;
    return PlayerCommand{kind, name, programPath(command.words.front(), surroundings), *arguments};
}

std::optional<PlayerCommand> configuredPlayer(const QString& url,
                                              const PlayerSurroundings& surroundings, QString& why,
                                              bool& configured)
{
    configured = false;
    if (surroundings.settingsFile.isEmpty())
        return std::nullopt;
    std::string text;
    if (!readFileInto(surroundings.settingsFile.toStdString(), ShareMode::DenyNone,
                      kMaxPlayerConfigSize, text)
             .read)
        return std::nullopt;
    const QString line = QString::fromStdString(playerSetting(text));
    if (line.trimmed().isEmpty())
        return std::nullopt;
    configured = true;
    const QString name = QStringLiteral("the player set in ") + surroundings.settingsFile;
    QString broken;
    const auto command = execCommand(line, url, broken);
    if (!command) {
        why = name + QStringLiteral(" is no command line: ") + broken;
        return std::nullopt;
    }
    return commandOf(Kind::Configured, name, *command, url, surroundings, why);
}

} // namespace

QString findOnPath(const QString& program)
{
    const QString path = qEnvironmentVariableIsSet("PATH") ? qEnvironmentVariable("PATH")
                                                           : QString::fromLatin1(kDefaultPath);
    // A relative entry would find programs by the working folder, which
    // holds the catalogue's settings rather than programs: a bare name is
    // never run from there.
    QStringList folders;
    for (const QString& folder : path.split(u':'))
        if (folder.startsWith(u'/'))
            folders.append(folder);
    // Given no folders, Qt would search PATH as it is.
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(program, folders);
}

PlayerSurroundings PlayerSurroundings::ofThisProcess(const QString& mpvSocket)
{
    return {qEnvironmentVariable("QUELMOR_PLAYER"), userPlayerConfigFile(), mpvSocket, findOnPath};
}

QString userPlayerConfigFile()
{
    Surroundings surroundings;
    surroundings.home = qEnvironmentVariable("HOME").toStdString();
    surroundings.configHome = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
    const auto file = userPlayerConfigFile(surroundings);
    return file ? QString::fromStdString(*file) : QString();
}

std::optional<PlayerCommand> choosePlayer(const QString& url,
                                          const PlayerSurroundings& surroundings,
                                          const std::function<std::optional<QString>()>& playlist,
                                          QString& why)
{
    // The command of a program and its arguments, with the URL last.
    const auto withUrl = [&url](QStringList words) {
        ExecCommand command{std::move(words), {}};
        if (!url.isEmpty()) {
            command.startingWithUrl.append(command.words.size());
            command.words.append(url);
        }
        return command;
    };

    if (!surroundings.chosen.isEmpty())
        return commandOf(Kind::Chosen, surroundings.chosen, withUrl({surroundings.chosen}), url,
                         surroundings, why);

    bool configured = false;
    if (auto command = configuredPlayer(url, surroundings, why, configured); command || configured)
        return command;

    for (const KnownPlayer& player : kKnownPlayers) {
        const QString name = QString::fromLatin1(player.name);
        const QString path = surroundings.findProgram(name);
        if (path.isEmpty())
            continue;
        return commandOf(
            player.kind, name,
            withUrl(QStringList{path} + knownArguments(player, surroundings.mpvSocket)), url,
            surroundings, why);
    }

    // A bare http URL would open a web browser; a playlist opens a media player.
    const QString opener = surroundings.findProgram(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        why = QStringLiteral("no media player was found: install mpv or VLC, or set one in ") +
              userPlayerConfigFile();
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
