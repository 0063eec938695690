// A logo of arbitrary bytes, read and decoded as the grid does. A damaged
// header may raise JpegError when the picture is made, damaged data may be
// reported by the decoding; nothing else may escape. A picture that was made
// has a size, and what is decoded has the header's width and at most its
// height (all of it without error).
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

void checkDecoding(const JpegPicture& picture)
{
    const JpegDecoding decoding = picture.decode();
    const QSize size = picture.size();
    if (!decoding.error) {
        require(decoding.image.format() == QImage::Format_RGB32, "a picture decodes to RGB32");
        require(decoding.image.size() == size,
                "a picture decoded without error has its header's size");
        return;
    }
    try {
        std::rethrow_exception(decoding.error);
    } catch (const JpegError&) {
    }
    if (!decoding.image.isNull())
        require(decoding.image.width() == size.width() && decoding.image.height() <= size.height(),
                "the rows before an error are at most the header's picture");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    JpegPicture picture;
    try {
        picture = JpegPicture(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const JpegError&) {
        return 0;
    }
    require(!picture.isNull(), "a picture made from bytes is not null");
    require(picture.size().width() > 0 && picture.size().height() > 0,
            "a picture's header gives it a width and a height");
    checkDecoding(picture);
    return 0;
}
