#include "tools/publish/OutputFolder.h"

#include "core/Files.h"
#include "tools/publish/Catalogue.h"
#include "tools/publish/PendingFile.h"
#include "tools/publish/PublishErrors.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace quelmor {
namespace {

const std::string kLogoFolder = "images";

void makeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw OutputError("cannot create the folder '" + folder + "'", error.value());
}

// A folder at a file's name would make its rename fail halfway through the
// renames; it is found before any of them.
void checkTarget(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw OutputError("cannot replace '" + path + "'", EISDIR);
}

bool alreadyHolds(const std::string& path, const std::string& bytes)
{
    const FileContents present = readWholeFile(path);
    return present.error == 0 && present.bytes == bytes;
}

} // namespace

void writeCatalogue(const Catalogue& catalogue, const std::string& folder)
{
    const std::string logoFolder = folder + "/" + kLogoFolder;
    makeFolder(logoFolder);

    std::vector<PendingFile> logos;
    for (const auto& [digest, bytes] : catalogue.logos) {
        const std::string name = digest + ".jpg";
        checkTarget(logoFolder + "/" + name);
        if (!alreadyHolds(logoFolder + "/" + name, bytes))
            logos.emplace_back(logoFolder, name, bytes);
    }
    std::vector<PendingFile> texts;
    const auto stage = [&](const std::string& name, const std::string& bytes) {
        checkTarget(folder + "/" + name);
        texts.emplace_back(folder, name, bytes);
    };
    stage("quelmor.ctl", catalogue.controlFile);
    stage("quelmor.dig", catalogue.digestFile);
    if (catalogue.distributeUrl)
        stage("distribute.url", *catalogue.distributeUrl);

    // A launcher that finds the new digest text must find the control file it
    // belongs to, and that control file every logo it names.
    for (auto& logo : logos)
        logo.commit();
    syncFolder(logoFolder);
    for (auto& text : texts) {
        text.commit();
        syncFolder(folder);
    }
}

} // namespace quelmor
