#pragma once

#include <string>

namespace quelmor {

struct Catalogue;

// Puts a prepared catalogue into the folder, creating it when missing. Every
// file is written whole first; only then are they renamed into place: the new
// logos, the control file, its digest text, distribute.url. A logo already
// there with the same bytes is left as it is, and older logos stay. Raises
// OutputError; when that happens before the renames, nothing in the folder
// has changed but for the folder itself and its images folder being made.
void writeCatalogue(const Catalogue& catalogue, const std::string& folder);

} // namespace quelmor
