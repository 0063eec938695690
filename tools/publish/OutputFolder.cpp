// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/OutputFolder.h"

#include "catalogue/CatalogueFileNames.h"
#include "core/Files.h"
#include "tools/publish/Catalogue.h"
#include "tools/publish/LogoFile.h"
#include "tools/publish/PendingFile.h"
#include "tools/publish/PublishErrors.h"
#include "tools/publish/RegularFile.h"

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
    if (contents.logo)
        return holdsLogo(path, *contents.logo);
    try {
        return readRegularFile(path, {contents.text.size(), "so not the same file"}).bytes ==
               contents.text;
    } catch (const UnreadableFile&) {
        return false;
    }
}

// 0, or the system's error number of a failed write.
int writeContents(PlannedContents contents, int fd)
{
    return contents.logo ? copyLogo(*contents.logo, fd) : writeAll(fd, contents.text);
}

// Adds the file to the plan unless it already holds the bytes; raises when it
// cannot be replaced or is one of the run's inputs.
bool plan(std::vector<PlannedFile>& files, const Catalogue& catalogue, const std::string& folder,
          const std::string& name, PlannedContents contents, std::optional<mode_t> newFileMode)
{
    const std::string path = folder + "/" + name;
    struct stat st
    {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw OutputError("cannot replace '" + path + "'", errno);
        files.push_back({folder, name, contents, newFileMode});
        return true;
    }
    // A folder at a file's name would make its rename fail halfway through
    // the renames; it is found before any of them.
    if (S_ISDIR(st.st_mode))
        throw OutputError("cannot replace '" + path + "'", EISDIR);
    if (alreadyHolds(path, contents))
        return false;
    const FileIdentity identity{st.st_dev, st.st_ino};
    for (const InputFile& input : catalogue.inputs)
        if (input.identity == identity)
            throw Error("publishing would replace '" + path + "', which is the input file '" +
                        input.path + "' of this run; publish into another folder");
    const auto mode = modeOf(path);
    files.push_back({folder, name, contents, mode ? mode : newFileMode});
    return true;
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
    for (const auto& [digest, logo] : catalogue.logos)
        plan(result.logos, catalogue, result.logoFolder, digest + ".jpg",
             {.text = {}, .logo = &logo}, logoMode);

    const auto textMode = neighbourMode(folder, false);
    result.controlFileChanges =
        plan(result.texts, catalogue, folder, kControlFileName, {catalogue.controlFile}, textMode);
    plan(result.texts, catalogue, folder, kDigestFileName, {catalogue.digestFile}, textMode);
    if (catalogue.distributeUrl)
        result.distributeUrlChanges = plan(result.texts, catalogue, folder, kSettingsFileName,
                                           {*catalogue.distributeUrl}, textMode);
    return result;
}

void carryOut(const OutputPlan& plan)
{
    if (plan.makesFolder)
        makeFolder(plan.folder);
    // Made in a folder that others may read, the images folder may be read as well.
    if (plan.makesLogoFolder &&
        (::mkdir(plan.logoFolder.c_str(), 0777) != 0 ||
         (plan.logoFolderMode && ::chmod(plan.logoFolder.c_str(), *plan.logoFolderMode) != 0)))
        throw OutputError("cannot create the folder '" + plan.logoFolder + "'", errno);

    const auto pending = [](const PlannedFile& file) {
        return PendingFile(
            file.folder, file.name, [&file](int fd) { return writeContents(file.contents, fd); },
            file.mode);
    };
    std::vector<PendingFile> logos;
    for (const PlannedFile& file : plan.logos)
        logos.push_back(pending(file));
    std::vector<PendingFile> texts;
    for (const PlannedFile& file : plan.texts)
        texts.push_back(pending(file));

    // A launcher that finds the new digest text must find the control file it
    // belongs to, and that control file every logo it names.
    for (auto& logo : logos)
        logo.commit();
    if (!logos.empty())
        syncFolder(plan.logoFolder);
    for (auto& text : texts) {
        text.commit();
        syncFolder(plan.folder);
    }
}

} // namespace quelmor
