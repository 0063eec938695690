// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProcessSurroundings.h"

#include "platform/linux/PosixFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quelmor {
namespace {

// Gathers from the running process what the catalogue's lookup needs, and reads a settings file
// for an install. An unset variable and an empty one both come out as an empty string.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

Surroundings surroundingsOfThisProcess()
{
    Surroundings surroundings;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the link the program's folder keeps its default, and the rest is still filled in.
    if (!error)
        surroundings.programFolder = program.parent_path().string();
    surroundings.home = variable("HOME");
    surroundings.configHome = variable("XDG_CONFIG_HOME");
    surroundings.cacheHome = variable("XDG_CACHE_HOME");
    return surroundings;
}

SourceRead readSettingsSource(const std::string& path, std::uint64_t limit)
{
    SourceRead read;
    const OpenedForReading source = openForReading(path, ShareMode::DenyWrite);
    if (source.failure) {
        read.failure = source.failure->reason;
        return read;
    }
    read.text = readOpenFile(source.file, limit);
    // Once the file is open, getting no text back within the limit is reported as too large, not
    // as a failure.
    read.tooLarge = !read.text;
    return read;
}

CatalogueLocations locateThisCatalogue()
{
    return locateCatalogue(surroundingsOfThisProcess(), userMayWriteIn);
}

} // namespace quelmor
