// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/publish/LogoSet.h"
#include "tools/publish/RegularFile.h"
#include "tools/publish/SpoolFile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quelmor {

struct PublishOptions;

// Every file of a catalogue, checked, before any of it is written: the control
// file spooled, the logos by where their bytes are, the small texts whole.
// What it holds for each station is a few dozen bytes for its logo file, and
// nothing for a logo file met before.
struct Catalogue
{
    explicit Catalogue(const std::string& path); // of the stations file

    std::size_t stations = 0;
    LogoSet logos;
    SpoolFile controlFile;
    std::string digestFile;
    std::optional<std::string> distributeUrl;
    std::string stationsFile;
    FileIdentity stationsFileIdentity;

    // The path of the file the run reads (the stations file or a logo file)
    // that has the identity, when there is one: publishing must never replace
    // it.
    std::optional<std::string> inputAt(const FileIdentity& identity) const;
};

// Takes each thing worth a look that does not stop publishing, as it is found.
using NoteSink = std::function<void(const std::string& note)>;

// Reads the stations file, line by line, and every logo it names. Raises
// InputError with every problem found when anything is unfit, or when there is
// no station and options.allowEmpty is not set; then nothing has been written
// but the spooled control file, which leaves no trace.
Catalogue prepareCatalogue(const PublishOptions& options, const NoteSink& note);

} // namespace quelmor
