// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/publish/LogoFile.h"
#include "tools/publish/RegularFile.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

struct PublishOptions;

// A file a run reads, which publishing must never replace.
struct InputFile
{
    std::string path;
    FileIdentity identity;
};

// Every file of a catalogue, checked, before any of it is written: the texts
// whole, the logos by where their bytes are.
struct Catalogue
{
    std::size_t stations = 0;
    std::map<std::string, Logo> logos; // digest text -> the first logo file with those bytes
    std::string controlFile;
    std::string digestFile;
    std::optional<std::string> distributeUrl;
    // The stations file and every logo file: what publishing must never replace.
    std::vector<InputFile> inputs;
    std::vector<std::string> notes; // things worth a look that do not stop publishing
};

// Reads the stations file and every logo it names. Raises InputError with every
// problem found when anything is unfit, or when there is no station and
// options.allowEmpty is not set; then nothing has been written.
Catalogue prepareCatalogue(const PublishOptions& options);

} // namespace quelmor
