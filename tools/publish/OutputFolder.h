// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quelmor {

struct Catalogue;
struct Logo;

// What a file gets: a text the catalogue holds, or a logo's bytes, read from
// its file when written. Both are the catalogue's, which outlives the plan.
struct PlannedContents
{
    std::string_view text;
    const Logo* logo = nullptr;
};

// One file that publishing writes.
struct PlannedFile
{
    std::string folder;
    std::string name;
    PlannedContents contents;
    std::optional<mode_t> mode; // none: 0644 less the umask
};

// What publishing a catalogue into a folder changes, found before anything
// is written: only files whose bytes differ from what is there are written.
struct OutputPlan
{
    std::string folder;
    std::string logoFolder;
    bool makesFolder = false;
    bool makesLogoFolder = false;
    std::optional<mode_t> logoFolderMode; // the mode of the folder above it, when that exists
    std::vector<PlannedFile> logos;       // new logos, or logos whose file is damaged
    std::vector<PlannedFile> texts;       // in order: control file, digest text, distribute.url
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

// Puts the plan's files in place: each written whole beside its final name,
// then renamed: the logos, the control file, its digest text,
// distribute.url. A logo is copied from its file piece by piece, so one logo
// at a time passes through memory, in pieces. Raises OutputError, or Error
// when a logo's file no longer holds what was checked; before the renames,
// nothing but made folders has changed.
void carryOut(const OutputPlan& plan);

} // namespace quelmor
