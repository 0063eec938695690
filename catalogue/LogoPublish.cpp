#include "LogoPublish.h"

#include <unistd.h>

namespace quelmor {

std::string PartialLogoPath(const std::string& logoPath)
{
    return logoPath + ".part";
}

void PublishLogo(const std::string& partialPath, const std::string& logoPath, bool complete)
{
    // link() fails when the logo path is taken, so a logo another launcher
    // stored meanwhile is left as it is.
    if (complete)
        ::link(partialPath.c_str(), logoPath.c_str());
    ::unlink(partialPath.c_str());
}

} // namespace quelmor
