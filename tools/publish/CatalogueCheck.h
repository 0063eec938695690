// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/publish/RegularFile.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

// Where a published catalogue is read from, file by file, by names relative
// to its folder ("quelmor.ctl", "images/DIGEST.jpg").
class CatalogueSource
{
public:
    virtual ~CatalogueSource() = default;

    // The file's path or URL, for messages.
    virtual std::string where(const std::string& name) const = 0;
    // The whole file; raises UnreadableFile when it cannot be had whole
    // within the limit.
    virtual std::string fetch(const std::string& name, SizeLimit limit) = 0;
    // The file's first bytes, at most `count` of them; raises UnreadableFile.
    // A served file is read no further than a few KiB, however long it is.
    virtual std::string fetchStart(const std::string& name, std::size_t count) = 0;
};

// A catalogue folder on this machine.
std::unique_ptr<CatalogueSource> folderSource(std::string folder);

// A catalogue served at a URL (ending in "/"), fetched with the launcher's own
// HTTP client and limits. Needs a QCoreApplication.
std::unique_ptr<CatalogueSource> webSource(std::string baseUrl);

// What checking a catalogue found.
struct CheckReport
{
    std::vector<std::string> problems;   // each "WHERE: what is wrong"
    std::optional<std::size_t> stations; // none when no control file could be read
    std::size_t logos = 0;               // distinct logos the control file names
};

// Reads the catalogue as a launcher does and reports everything that would
// keep launchers from showing it: a digest text (the first 32 characters of
// quelmor.dig) that is missing or not the control file's, a control file
// missing or larger than launchers take, each station whose stream URL
// launchers would not play, and each logo the control file names that is
// missing, larger than launchers take, or whose bytes do not match its name.
CheckReport checkCatalogue(CatalogueSource& source);

// "WHERE: 10 stations, 10 logos, no problems" and the like.
std::string checkSummary(const std::string& where, const CheckReport& report);

} // namespace quelmor
