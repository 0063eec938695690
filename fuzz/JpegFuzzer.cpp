// SPDX-License-Identifier: GPL-3.0-or-later
// A logo of arbitrary bytes, read and decoded as the grid's checks do (its
// header alone, or the part a cell shows, from bytes not kept) and as a
// picture that keeps them: the part a cell shows, and the whole picture. A
// damaged header may raise JpegError when the picture is made, damaged data
// may be reported by the decoding; nothing else may escape. A picture that was
// made has a size, and what is decoded is the part asked for, cut to the
// picture: all its rows without error, at most them with one. The bytes alone
// give what the picture gives.
#include "Require.h"
#include "image/JpegPicture.h"

#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <string>

using namespace quelmor;
using quelmor::fuzz::require;

namespace {

// Logos are small; a low limit keeps a header that claims a huge picture from
// making one run take seconds, and still drives the refusal of such pictures.
constexpr int kAllocationLimitMiB = 2;

// The part of a logo the grid's cells show.
const QSize kCell(192, 64);

void checkDecoding(const JpegPicture& picture, QSize visible)
{
    const JpegDecoding decoding = picture.decode(visible);
    const QSize size = visible.isEmpty() ? picture.size() : visible.boundedTo(picture.size());
    if (!decoding.error) {
        require(decoding.image.format() == QImage::Format_RGB32, "a picture decodes to RGB32");
        require(decoding.image.size() == size,
                "a part decoded without error is all of the part asked for");
        return;
    }
    try {
        std::rethrow_exception(decoding.error);
    } catch (const JpegError&) {
    }
    if (!decoding.image.isNull())
        require(decoding.image.width() == size.width() && decoding.image.height() <= size.height(),
                "the rows before an error are at most the part asked for");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    return 0;
}

// Whether the call raises JpegError; any other exception escapes.
template <typename Call> bool raisesJpegError(Call call)
{
    try {
        call();
        return false;
    } catch (const JpegError&) {
        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    JpegPicture picture;
    if (raisesJpegError([&] { picture = JpegPicture(bytes); })) {
        require(raisesJpegError([&] { readJpegSize(bytes); }) &&
                    raisesJpegError([&] { decodeJpegPart(bytes, kCell); }),
                "a header a picture refuses is refused from the bytes alone");
        return 0;
    }
    require(!picture.isNull(), "a picture made from bytes is not null");
    require(picture.size().width() > 0 && picture.size().height() > 0,
            "a picture's header gives it a width and a height");
    require(readJpegSize(bytes) == picture.size(), "the bytes alone give the picture's size");
    checkDecoding(picture, kCell);
    checkDecoding(picture, {});
    const JpegDecoding cell = decodeJpegPart(bytes, kCell);
    const JpegDecoding expected = picture.decode(kCell);
    require(cell.image == expected.image && bool(cell.error) == bool(expected.error),
            "the bytes alone decode as the picture does");
    return 0;
}
