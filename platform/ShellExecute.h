#pragma once

#include <string>

class QWidget;

namespace quelmor {

// Show command: a normal window.
inline constexpr int SW_SHOWNORMAL = 1;

// Stands in for the shell's request to act on a file. Only "open" of the media
// player "wmplayer.exe" is carried out here (verb and file compared without
// regard to case, as the shell does), with the parameters text as the stream
// URL: the program named by QUELMOR_PLAYER when that is set, else the first of
// mpv, vlc, celluloid and mplayer found on PATH, else the desktop's handler for
// playlists (xdg-open on a small .m3u holding the URL). The player is started
// detached in the given directory (the current one when empty) and not waited
// for; an empty parameters text starts it without a URL. No shell is involved,
// the URL is exactly one argument, and it is never read as an option: players
// that take an end-of-options marker get "--" before it, and a URL beginning
// with "-" is not handed to a program that cannot be told so. Returns whether a
// program was started; nothing is reported when none was. The owner window and
// the show command are not used.
bool ShellExecute(QWidget* owner, const std::string& verb, const std::string& file,
                  const std::string& parameters, const std::string& directory, int showCommand);

} // namespace quelmor
