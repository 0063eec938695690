// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/OutputFolder.h"

#include "catalogue/CatalogueFileNames.h"
#include "digest/Md5.h"
#include "platform/linux/PosixFiles.h"
#include "tools/publish/Catalogue.h"
#include "tools/publish/LogoFile.h"
#include "tools/publish/PendingFile.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/RegularFile.h"
#include "tools/publish/SpoolFile.h"
#include "tools/publish/StagingFolder.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quelmor {
namespace {

constexpr mode_t kPermissionBits = 0777;

// Whether the folder exists; raises OutputError when it, or the nearest folder
// above it that it would be made in, is no folder or cannot be written.
bool checkFolder(const std::string& folder)
{
    std::filesystem::path at = folder;
    for (bool made = false;; made = true) {
        struct stat st
        {};
        if (::stat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                throw OutputError("cannot use '" + at.string() + "' as a folder", ENOTDIR);
            if (::access(at.c_str(), W_OK | X_OK) != 0)
                throw OutputError("cannot write in the folder '" + at.string() + "'", errno);
            return !made;
        }
        // A file on the way is found as the folder above that is none.
        if (errno != ENOENT && errno != ENOTDIR)
            throw OutputError("cannot use the folder '" + at.string() + "'", errno);
        at = at.parent_path();
        if (at.empty())
            at = ".";
    }
}

std::optional<mode_t> modeOf(const std::string& path)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return st.st_mode & kPermissionBits;
}

// The mode of the folder's catalogue texts, or of its logos, whichever come
// first; none in a folder that holds neither.
std::optional<mode_t> neighbourMode(const std::string& folder, bool logosFirst)
{
    const auto textMode = [&]() -> std::optional<mode_t> {
        for (const std::string& name : {kControlFileName, kDigestFileName, kSettingsFileName})
            if (const auto mode = modeOf(folder + "/" + name); mode)
                return mode;
        return std::nullopt;
    };
    const auto logoMode = [&]() -> std::optional<mode_t> {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(folder + "/" + kLogoFolderName, error)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".jpg") && !name.starts_with('.'))
                if (const auto mode = modeOf(entry.path().string()); mode)
                    return mode;
        }
        return std::nullopt;
    };
    if (logosFirst) {
        const auto mode = logoMode();
        return mode ? mode : textMode();
    }
    const auto mode = textMode();
    return mode ? mode : logoMode();
}

bool alreadyHolds(const std::string& path, PlannedContents contents)
{
    try {
        if (contents.spool) {
            FilePieces there(path, {contents.spool->size(), "so not the same file"});
            SpoolFile::Pieces spooled(*contents.spool);
            return there.size() == contents.spool->size() && samePieces(there, spooled);
        }
        return readRegularFile(path, {contents.text.size(), "so not the same file"}).bytes ==
               contents.text;
    } catch (const UnreadableFile&) {
        return false;
    }
}

// 0, or the system's error number of a failed write.
int writeContents(PlannedContents contents, int fd)
{
    if (!contents.spool)
        return writeAll(fd, contents.text);
    SpoolFile::Pieces spooled(*contents.spool);
    for (std::string_view piece; !(piece = spooled.next()).empty();)
        if (const int error = writeAll(fd, piece))
            return error;
    return 0;
}

// What is at a path that publishing writes: nothing, or a file that it may
// replace.
struct Target
{
    bool exists = false;
    FileIdentity identity; // of the entry itself, a link not followed
    std::optional<mode_t> mode;
};

// Raises OutputError when the path cannot be replaced.
Target targetAt(const std::string& path)
{
    struct stat st
    {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw OutputError("cannot replace '" + path + "'", errno);
        return {};
    }
    // A folder at a file's name would make its rename fail halfway through
    // the renames; it is found before any of them.
    if (S_ISDIR(st.st_mode))
        throw OutputError("cannot replace '" + path + "'", EISDIR);
    return {true, {st.st_dev, st.st_ino}, modeOf(path)};
}

void requireNoInput(const Catalogue& catalogue, const std::string& path,
                    const FileIdentity& identity)
{
    if (const auto input = catalogue.inputAt(identity))
        throw Error("publishing would replace '" + path + "', which is the input file '" + *input +
                    "' of this run; publish into another folder");
}

// Adds the text file to the plan unless it already holds the bytes; raises
// when it cannot be replaced or is one of the run's inputs.
bool plan(std::vector<PlannedText>& files, const Catalogue& catalogue, const std::string& folder,
          const std::string& name, PlannedContents contents, std::optional<mode_t> newFileMode)
{
    const std::string path = folder + "/" + name;
    const Target target = targetAt(path);
    if (target.exists) {
        if (alreadyHolds(path, contents))
            return false;
        requireNoInput(catalogue, path, target.identity);
    }
    files.push_back({name, contents, target.mode ? target.mode : newFileMode});
    return true;
}

std::string logoName(const Catalogue& catalogue, std::uint32_t logo)
{
    return digestText(catalogue.logos.digest(logo)) + ".jpg";
}

void makeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw OutputError("cannot create the folder '" + folder + "'", error.value());
}

} // namespace

OutputPlan planOutput(const Catalogue& catalogue, const std::string& folder)
{
    OutputPlan result;
    result.folder = folder;
    result.logoFolder = folder + "/" + kLogoFolderName;
    result.makesFolder = !checkFolder(folder);
    result.makesLogoFolder = result.makesFolder || !checkFolder(result.logoFolder);
    struct stat st
    {};
    if (!result.makesFolder && ::stat(folder.c_str(), &st) == 0)
        result.logoFolderMode = st.st_mode & kPermissionBits;

    const auto logoMode = neighbourMode(folder, true);
    for (std::uint32_t logo = 0; logo < catalogue.logos.size(); ++logo) {
        const std::string path = result.logoFolder + "/" + logoName(catalogue, logo);
        const Target target = targetAt(path);
        if (target.exists) {
            if (holdsLogo(path, catalogue.logos.source(logo)))
                continue;
            requireNoInput(catalogue, path, target.identity);
        }
        result.logos.push_back({logo, target.mode ? target.mode : logoMode});
    }

    const auto textMode = neighbourMode(folder, false);
    result.controlFileChanges = plan(result.texts, catalogue, folder, kControlFileName,
                                     {.text = {}, .spool = &catalogue.controlFile}, textMode);
    plan(result.texts, catalogue, folder, kDigestFileName, {catalogue.digestFile}, textMode);
    if (catalogue.distributeUrl)
        result.distributeUrlChanges = plan(result.texts, catalogue, folder, kSettingsFileName,
                                           {*catalogue.distributeUrl}, textMode);
    return result;
}

void carryOut(const OutputPlan& plan, const Catalogue& catalogue)
{
    if (plan.makesFolder)
        makeFolder(plan.folder);
    // Made in a folder that others may read, the images folder may be read as well.
    if (plan.makesLogoFolder &&
        (::mkdir(plan.logoFolder.c_str(), 0777) != 0 ||
         (plan.logoFolderMode && ::chmod(plan.logoFolder.c_str(), *plan.logoFolderMode) != 0)))
        throw OutputError("cannot create the folder '" + plan.logoFolder + "'", errno);

    std::optional<StagingFolder> logos;
    if (!plan.logos.empty())
        logos.emplace(plan.logoFolder);
    for (const PlannedLogo& logo : plan.logos) {
        const LogoSource source = catalogue.logos.source(logo.logo);
        logos->write(
            logoName(catalogue, logo.logo), [&source](int fd) { return copyLogo(source, fd); },
            logo.mode);
    }
    std::vector<PendingFile> texts;
    for (const PlannedText& file : plan.texts)
        texts.emplace_back(
            plan.folder, file.name, [&file](int fd) { return writeContents(file.contents, fd); },
            file.mode);

    // A launcher that finds the new digest text must find the control file it
    // belongs to, and that control file every logo it names.
    if (logos) {
        logos->flush();
        for (const PlannedLogo& logo : plan.logos)
            logos->putInPlace(logoName(catalogue, logo.logo));
        syncFolder(plan.logoFolder);
    }
    for (auto& text : texts) {
        text.commit();
        syncFolder(plan.folder);
    }
}

} // namespace quelmor
