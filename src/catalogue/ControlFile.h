// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"
#include "core/Lines.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quelmor {

// The largest control file taken, on the wire or on disk: a catalogue of
// 100,000 stations with long names and URLs is some 30 MiB, and anything much
// larger is no catalogue but a server that does not stop.
constexpr std::uint64_t kMaxControlFileSize = 64 * 1024 * 1024;

// The stations of a control file, in file order. Its lines (by the system's
// line rules) pair up from the first: the name, then a field line whose first
// two fields are the logo digest text and the stream URL. A field line with
// fewer than two fields skips its entry; a last line without a partner is
// ignored.
std::vector<Station> readControlFile(std::string_view text);

// The same stations one at a time, so that the window can answer between
// them while a catalogue of a million stations loads.
class ControlFileReader
{
public:
    explicit ControlFileReader(std::string_view text) : lines_(text) {}

    // The next well-formed entry; none after the last.
    std::optional<Station> next();

private:
    LineCursor lines_;
};

} // namespace quelmor
