#pragma once

#include "catalogue/Station.h"

#include <string_view>
#include <vector>

namespace quelmor {

// The stations of a control file, in file order. Its lines (by the system's
// line rules) pair up from the first: the name, then a field line whose first
// two fields are the logo digest text and the stream URL. A field line with
// fewer than two fields skips its entry; a last line without a partner is
// ignored.
std::vector<Station> readControlFile(std::string_view text);

} // namespace quelmor
