// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/LogoFile.h"

#include "catalogue/LogoCache.h"
#include "core/Error.h"
#include "digest/Md5.h"
#include "image/JpegPicture.h"
#include "platform/linux/PosixFiles.h"

#include <QImageReader>

namespace quelmor {
namespace {

// The launcher drops a logo transfer that passes this size, so no larger logo
// ever shows.
constexpr SizeLimit kLogoLimit = {LogoCache::kMaxLogoSize, "the most a launcher takes for a logo"};

std::string quoted(const std::string& path)
{
    return "the logo file '" + path + "'";
}

std::string jpegErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    }
}

bool withinQtAllocationLimit(QSize size)
{
    const qint64 limitMiB = QImageReader::allocationLimit();
    return limitMiB <= 0 || qint64(size.width()) * size.height() * 4 <= limitMiB * 1024 * 1024;
}

// The launcher decodes only the part a cell shows, but a damage below it is a
// damage all the same: every row is decoded. One column of them is enough,
// since the library reads every block's data to find the next one and so
// warns of a damage anywhere; the memory is that of a column, whatever the
// picture's size. A picture larger than Qt holds is decoded whole, which
// refuses it at once, as the check always has.
JpegDecoding decodeEveryRow(const JpegPicture& picture)
{
    if (!withinQtAllocationLimit(picture.size()))
        return picture.decode();
    return picture.decode(QSize(1, picture.size().height()));
}

FilePieces openLogo(const std::string& path)
{
    try {
        return FilePieces(path, kLogoLimit);
    } catch (const UnreadableFile& error) {
        throw Error(quoted(path) + " " + error.message());
    }
}

} // namespace

RegularFile readLogo(const std::string& path)
{
    try {
        return readRegularFile(path, kLogoLimit);
    } catch (const UnreadableFile& error) {
        throw Error(quoted(path) + " " + error.message());
    }
}

QSize checkLogoPicture(const std::string& path, std::string bytes)
{
    // The launcher reads the header first and decodes at the first paint; a
    // logo that fails either way never shows, so both are checked here.
    JpegPicture picture;
    try {
        picture = JpegPicture(std::move(bytes));
    } catch (const JpegError& error) {
        throw Error(quoted(path) + " is not a JPEG picture (" + error.message() + ")");
    }
    const JpegDecoding decoding = decodeEveryRow(picture);
    if (decoding.error)
        throw Error(quoted(path) + " is a damaged JPEG picture (" + jpegErrorText(decoding.error) +
                    ")");
    if (!decoding.warning.empty())
        throw Error(quoted(path) + " is a damaged JPEG picture (" + decoding.warning +
                    "); launchers would show only what the decoder makes of it");
    return picture.size();
}

bool holdsLogo(const std::string& path, const LogoSource& logo)
{
    try {
        FilePieces published(path, {kLogoLimit.bytes, "so not the same file"});
        FilePieces original = openLogo(logo.path);
        return published.size() == original.size() && samePieces(published, original);
    } catch (const UnreadableFile&) {
        return false;
    }
}

int copyLogo(const LogoSource& logo, int fd)
{
    FilePieces file = openLogo(logo.path);
    Md5 digest;
    try {
        for (std::string_view piece; !(piece = file.next()).empty();) {
            digest.update(piece);
            if (const int error = writeAll(fd, piece))
                return error;
        }
    } catch (const UnreadableFile& error) {
        throw Error(quoted(logo.path) + " " + error.message());
    }
    if (digest.finish() != logo.digest)
        throw Error(quoted(logo.path) + " changed while it was published; publish again");
    return 0;
}

} // namespace quelmor
