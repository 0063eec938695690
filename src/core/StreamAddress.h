// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quelmor {

// Whether a station's stream address may be handed to a player: only when its
// scheme is one a player fetches from the network (http, https, rtsp, rtsps,
// rtmp, rtmps, mms, mmsh, in any case). Players take much more than network
// addresses: local files, and pseudo-protocols such as mpv's "av://lavfi:" or
// "edl://" whose filters can write files. A catalogue comes from outside,
// over plain http perhaps, so whatever else it names is never played. An
// address without a scheme (a path, or "-option") is no network address, nor
// is one without "//" and a host after its scheme: mpv plays "http:x.wav" and
// "http:/x.wav" as local files, and Windows hands "http:\\host\share" to a
// player as a share's path.
bool isNetworkStreamAddress(std::string_view address);

} // namespace quelmor
