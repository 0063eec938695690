#include "tools/publish/LogoFile.h"

#include "core/Error.h"
#include "core/Files.h"
#include "digest/Md5.h"
#include "image/JpegPicture.h"

#include <cstring>

namespace quelmor {

Logo loadLogo(const std::string& path, const std::string& shownName)
{
    const std::string quoted = "the logo file '" + shownName + "'";
    FileContents contents = readWholeFile(path);
    if (contents.error != 0)
        throw Error(quoted + " cannot be read: " + std::strerror(contents.error));

    // The launcher reads the header first and decodes at the first paint; a
    // logo that fails either way never shows, so both are checked here.
    JpegPicture picture;
    try {
        picture = JpegPicture(contents.bytes);
    } catch (const JpegError& error) {
        throw Error(quoted + " is not a JPEG picture (" + error.message() + ")");
    }
    if (const auto decoding = picture.decode(); decoding.error) {
        try {
            std::rethrow_exception(decoding.error);
        } catch (const Error& error) {
            throw Error(quoted + " is a damaged JPEG picture (" + error.message() + ")");
        }
    }

    Logo logo;
    logo.digest = digestTextOf(contents.bytes);
    logo.bytes = std::move(contents.bytes);
    logo.width = picture.size().width();
    logo.height = picture.size().height();
    return logo;
}

} // namespace quelmor
