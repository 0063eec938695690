// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/DistributeUrlText.h"

#include "catalogue/CatalogueFileNames.h"
#include "core/Utf8.h"
#include "tools/publish/PublishErrors.h"

namespace quelmor {
namespace {

// The launcher keeps at most this many bytes of a text setting.
constexpr std::size_t kMaxTextSetting = 255;

void checkLine(const std::string& what, const std::string& text)
{
    // The length 3 keeps the NUL in the searched set; built from the bare literal, the string
    // would end before it.
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw UsageError(what + " must not hold a line break");
    // The length counts bytes, not characters: 255 bytes pass, 256 do not.
    if (text.size() > kMaxTextSetting)
        throw UsageError(what + " is " + std::to_string(text.size()) +
                         " bytes long; the launcher keeps only " + std::to_string(kMaxTextSetting));
}

} // namespace

void checkDistributeSettings(const DistributeSettings& settings)
{
    // The base URL is checked as part of this line, so a line break in it is caught here too.
    checkLine("the control-file URL made from --base-url", settings.baseUrl + kControlFileName);
    checkLine("the caption", settings.caption);
    if (!isValidUtf8(settings.caption))
        throw UsageError("the caption is not valid UTF-8");
    if (settings.columns < 1 || settings.rows < 1)
        throw UsageError("the grid needs at least one column and one row");
}

// Checks nothing itself: a line break in a setting would add a line and shift those after it, so
// checkDistributeSettings has to pass first. The lines carry no labels, only their order: 5
// columns and 2 rows become "5" and "2" as the fourth and fifth lines.
std::string distributeUrlText(const DistributeSettings& settings)
{
    std::string text;
    for (const std::string& line :
         {settings.baseUrl + kControlFileName, settings.baseUrl + kDigestFileName,
          settings.baseUrl + kLogoFolderName + "/", std::to_string(settings.columns),
          std::to_string(settings.rows), settings.caption}) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace quelmor
