#include "tools/publish/LogoFile.h"

#include "catalogue/LogoCache.h"
#include "core/Error.h"
#include "digest/Md5.h"
#include "image/JpegPicture.h"

namespace quelmor {
namespace {

// The launcher drops a logo transfer that passes this size, so no larger logo
// ever shows.
constexpr SizeLimit kLogoLimit = {LogoCache::kMaxLogoSize, "the most a launcher takes for a logo"};

std::string jpegErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    }
}

} // namespace

Logo loadLogo(const std::string& path)
{
    const std::string quoted = "the logo file '" + path + "'";
    RegularFile file;
    try {
        file = readRegularFile(path, kLogoLimit);
    } catch (const UnreadableFile& error) {
        throw Error(quoted + " " + error.message());
    }

    // The launcher reads the header first and decodes at the first paint; a
    // logo that fails either way never shows, so both are checked here. The
    // launcher decodes only the part a cell shows, but a damage below it is
    // a damage all the same: the whole picture is decoded.
    JpegPicture picture;
    try {
        picture = JpegPicture(file.bytes);
    } catch (const JpegError& error) {
        throw Error(quoted + " is not a JPEG picture (" + error.message() + ")");
    }
    const JpegDecoding decoding = picture.decode();
    if (decoding.error)
        throw Error(quoted + " is a damaged JPEG picture (" + jpegErrorText(decoding.error) + ")");
    if (!decoding.warning.empty())
        throw Error(quoted + " is a damaged JPEG picture (" + decoding.warning +
                    "); launchers would show only what the decoder makes of it");

    Logo logo;
    logo.digest = digestTextOf(file.bytes);
    logo.bytes = std::move(file.bytes);
    logo.identity = file.identity;
    logo.width = picture.size().width();
    logo.height = picture.size().height();
    return logo;
}

} // namespace quelmor
