// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quelmor {

struct Catalogue;
class SpoolFile;

// A logo that publishing writes: its position in the catalogue's logos.
struct PlannedLogo
{
    std::uint32_t logo = 0;
    std::optional<mode_t> mode; // none: 0644 less the umask
};

// What a text file gets: a text the catalogue holds, or its spooled control
// file. Both are the catalogue's, which outlives the plan.
struct PlannedContents
{
    std::string_view text;
    const SpoolFile* spool = nullptr;
};

// One text file that publishing writes.
struct PlannedText
{
    std::string name;
    PlannedContents contents;
    std::optional<mode_t> mode; // none: 0644 less the umask
};

// What publishing a catalogue into a folder changes, found before anything
// is written: only files whose bytes differ from what is there are written.
// It holds a few bytes for each logo to write, and nothing for the others.
struct OutputPlan
{
    std::string folder;
    std::string logoFolder;
    bool makesFolder = false;
    bool makesLogoFolder = false;
    std::optional<mode_t> logoFolderMode; // the mode of the folder above it, when that exists
    std::vector<PlannedLogo> logos;       // new logos, or logos whose file is damaged
    std::vector<PlannedText> texts;       // in order: control file, digest text, distribute.url
    bool controlFileChanges = false;
    bool distributeUrlChanges = false;
};

// Finds what publishing the catalogue into the folder would change, reading
// only. Every target is checked first: the folder and its images folder must
// be folders that can be written or made, no file may be a folder, and no
// file written may be one the run reads (the stations file or a logo, by
// device and inode, whatever its name). A replaced file keeps the mode of the
// file it replaces; a new one takes that of the folder's existing files, and
// of 0644 less the umask only in a folder without any. Raises OutputError or
// Error, and then nothing has been made or changed.
OutputPlan planOutput(const Catalogue& catalogue, const std::string& folder);

// Puts the plan's files in place. The logos are each copied from their file
// piece by piece, one at a time, into a hidden folder of the images folder;
// the texts are written whole beside their final names; only then, once
// everything is flushed to disk, is each renamed into place: the logos, the
// control file, its digest text, distribute.url. Raises OutputError, or Error
// when a logo's file no longer holds what was checked; before the renames,
// nothing but made folders has changed.
void carryOut(const OutputPlan& plan, const Catalogue& catalogue);

} // namespace quelmor
