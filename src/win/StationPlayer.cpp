// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/StationPlayer.h"

#include "catalogue/CatalogueLocations.h"
#include "core/PlayerSetting.h"
#include "core/ShownText.h"
#include "core/StreamAddress.h"
#include "platform/Files.h"
#include "platform/windows/WideText.h"
#include "win/WindowsSurroundings.h"

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

namespace quelmor::win {
namespace {

// Playlists are written afresh for each click, under one of this many names
// used in turn, so that a player still reading one never has it replaced
// under it, and the folder never grows past them.
constexpr unsigned kPlaylistNames = 8;

// What ShellExecuteW returns at most when it failed; a larger value is a
// success.
constexpr INT_PTR kLastShellFailure = 32;

std::string shellReason(INT_PTR code)
{
    switch (code) {
    case 0:
    case SE_ERR_OOM:
        return "not enough memory";
    case ERROR_FILE_NOT_FOUND:
        return "the program was not found";
    case ERROR_PATH_NOT_FOUND:
        return "the program's folder was not found";
    case ERROR_BAD_FORMAT:
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC:
        return "no program is set to open it";
    case SE_ERR_ACCESSDENIED:
        return "access is denied";
    case SE_ERR_SHARE:
        return "it is in use";
    case SE_ERR_DLLNOTFOUND:
        return "a library it needs was not found";
    default:
        return "the shell refused it (" + std::to_string(code) + ")";
    }
}

// Where Windows installs its media player, below a folder of programs: the
// shell has no App Paths entry for it on some systems (Wine among them).
constexpr wchar_t kMediaPlayerBelowPrograms[] = L"\\Windows Media Player\\wmplayer.exe";

std::optional<std::wstring> findMediaPlayer()
{
    // The shell finds a program by its App Paths entry, or on the search path.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return std::wstring(kMediaPlayer);
    }
    wchar_t found[MAX_PATH];
    if (SearchPathW(nullptr, std::wstring(kMediaPlayer).c_str(), nullptr, MAX_PATH, found,
                    nullptr) > 0)
        return std::wstring(kMediaPlayer);
    for (const wchar_t* programs : {L"ProgramFiles", L"ProgramW6432", L"ProgramFiles(x86)"}) {
        const wchar_t* folder = _wgetenv(programs);
        if (!folder || !*folder)
            continue;
        const std::wstring path = folder + std::wstring(kMediaPlayerBelowPrograms);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return path;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> openThroughShell(const ShellRequest& request)
{
    const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        nullptr, L"open", request.file.c_str(),
        request.parameters.empty() ? nullptr : request.parameters.c_str(), L"", SW_SHOWNORMAL));
    if (result > kLastShellFailure)
        return std::nullopt;
    return shellReason(result);
}

StationPlayer::Surroundings StationPlayer::Surroundings::ofThisProcess()
{
    Surroundings surroundings;
    const quelmor::Surroundings process = surroundingsOfThisProcess();
    surroundings.playerConfigFile = userPlayerConfigFile(process).value_or("");
    surroundings.playlistFolder = temporaryFolder() + "Quelmor";
    surroundings.mediaPlayer = findMediaPlayer;
    surroundings.open = openThroughShell;
    return surroundings;
}

std::optional<std::string> StationPlayer::report(const std::string& station,
                                                 const std::string& player,
                                                 const std::string& why) const
{
    return "\xE2\x80\x9C" + shownText(station) + "\xE2\x80\x9D could not be played" +
           (player.empty() ? "" : " with " + player) + ": " + why + ".";
}

std::optional<std::string> StationPlayer::play(const std::string& stationName,
                                               const std::string& streamUrl)
{
    // The address ends at its first zero byte, as a command line would end it.
    const std::string url(streamUrl.c_str());
    if (url.empty())
        return report(stationName, "", "it has no stream address");
    // Players take local files and addresses of their own kinds, too.
    const auto address = windows::wideText(url);
    if (!address || !isNetworkStreamAddress(url))
        return report(stationName, "", "its stream address is not a network address");

    if (!surroundings_.playerConfigFile.empty()) {
        std::string text;
        readFileInto(surroundings_.playerConfigFile, ShareMode::DenyNone, kMaxPlayerConfigSize,
                     text);
        const std::string line = playerSetting(text, PlayerValue::AsWritten);
        if (!line.empty()) {
            const std::string name = "the player set in " + surroundings_.playerConfigFile;
            const auto wideLine = windows::wideText(line);
            std::string broken = "it is not valid UTF-8";
            const auto request =
                wideLine ? configuredPlayerRequest(*wideLine, *address, broken) : std::nullopt;
            if (!request)
                return report(stationName, "", name + " is no command line: " + broken);
            if (const auto failure = surroundings_.open(*request))
                return report(stationName, name, *failure);
            return std::nullopt;
        }
    }
    if (const auto mediaPlayer = surroundings_.mediaPlayer()) {
        if (const auto failure = surroundings_.open(mediaPlayerRequest(*address, *mediaPlayer)))
            return report(stationName, windows::utf8Text(kMediaPlayer), *failure);
        return std::nullopt;
    }
    // A bare address would open the web browser; a playlist opens a player.
    if (const auto failure = makeFolders(surroundings_.playlistFolder))
        return report(stationName, "", "no playlist could be written: " + failure->reason);
    const std::string playlist = surroundings_.playlistFolder + "\\station-" +
                                 std::to_string(playlists_++ % kPlaylistNames) + ".m3u";
    TemporaryFile file(playlist);
    auto failure = file.failure();
    if (!failure)
        failure = file.write(playlistText(url));
    if (!failure)
        failure = file.close();
    if (!failure)
        failure = file.replaceFinal();
    if (failure)
        return report(stationName, "", "no playlist could be written: " + failure->reason);
    if (const auto refused = surroundings_.open({*windows::wideText(playlist), {}}))
        return report(stationName, "the system's player for playlists", *refused);
    return std::nullopt;
}

} // namespace quelmor::win
