#include "LogoFile.h"

#include "Exceptions.h"
#include "JpegImage.h"
#include "Md5.h"
#include "ReadFile.h"

#include <cstring>

namespace quelmor {

Logo loadLogo(const std::string& path, const std::string& shownName)
{
    const std::string quoted = "the logo file '" + shownName + "'";
    FileContents contents = readWholeFile(path);
    if (contents.error != 0)
        throw Exception(quoted + " cannot be read: " + std::strerror(contents.error));

    // The launcher loads the header first and decodes at the first paint; a
    // logo that fails either way never shows, so both are checked here.
    TJPEGImage picture;
    try {
        picture.LoadFromFile(path);
    } catch (const EJPEG& error) {
        throw Exception(quoted + " is not a JPEG picture (" + error.message() + ")");
    } catch (const EFOpenError&) {
        throw Exception(quoted + " cannot be read");
    }
    if (const auto decoding = picture.Decode(); decoding.error) {
        try {
            std::rethrow_exception(decoding.error);
        } catch (const Exception& error) {
            throw Exception(quoted + " is a damaged JPEG picture (" + error.message() + ")");
        }
    }

    Logo logo;
    logo.digest = MD5Exec(contents.bytes);
    logo.bytes = std::move(contents.bytes);
    logo.width = picture.Width();
    logo.height = picture.Height();
    return logo;
}

} // namespace quelmor
