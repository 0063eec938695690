// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quelmor {

// Whether a station's stream URL may be published: a network address, which
// launchers hand to a player, or empty, which lists the station without a
// stream. Anything else (a file, a path, a player's own pseudo-protocol) no
// launcher plays, and a catalogue that holds it is most likely a mistake.
bool isPublishableStreamUrl(std::string_view url);

// Why any other stream URL is refused, in words that follow "is".
inline constexpr std::string_view kNotANetworkAddress =
    "not a network address (http, https, rtsp, rtsps, rtmp, rtmps, mms or mmsh, then // and a "
    "host), and launchers play no other";

} // namespace quelmor
