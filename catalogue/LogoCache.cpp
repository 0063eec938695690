/*
 * Derives a logo's cache path and its download address from the same digest text, so both end in
 * the same file name.
 */
#include "LogoCache.h"

#include "DistributionSettings.h"

#include <QCoreApplication>

namespace quelmor {
namespace {

std::string& programFolderOverride()
{
    static std::string folder;
    return folder;
}

} // namespace

std::string ProgramFolder()
{
    // An empty override counts as none, so setting an empty string brings back the executable's
    // folder.
    if (!programFolderOverride().empty())
        return programFolderOverride();
    // Qt needs the application object to exist before this call.
    return QCoreApplication::applicationDirPath().toStdString();
}

void SetProgramFolder(std::string folder)
{
    programFolderOverride() = std::move(folder);
}

std::string LogoFolder()
{
    return ProgramFolder() + "/images";
}

std::optional<std::string> LogoPath(std::string_view digest)
{
    if (digest.find_first_of("/\\") != std::string_view::npos)
        return std::nullopt;
    return LogoFolder() + "/" + std::string(digest) + ".jpg";
}

std::string LogoUrl(std::string_view digest)
{
    return LogoBaseUrl + std::string(digest) + ".jpg";
}

} // namespace quelmor
