#pragma once

#include <string>

namespace quelmor {

// Starts a media player on the stream URL, detached, and does not wait for it:
// the program named by QUELMOR_PLAYER when that is set, else the first of mpv,
// vlc, celluloid and mplayer found on PATH, else the desktop's handler for
// playlists (xdg-open on a small .m3u holding the URL). An empty URL starts the
// player without one. No shell is involved, the URL is exactly one argument,
// and it is never read as an option: players that take an end-of-options
// marker get "--" before it, and a URL beginning with "-" is not handed to a
// program that cannot be told so. Returns whether a program was started;
// nothing is reported when none was.
bool launchPlayer(const std::string& streamUrl);

} // namespace quelmor
