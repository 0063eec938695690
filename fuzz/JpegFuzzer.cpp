// A logo file of arbitrary bytes, loaded and decoded as the grid does. Damaged
// data may raise EJPEG at the load or report it from the decoding; nothing
// else may escape. A failed load keeps the picture held before, and what is
// decoded has the header's width and at most its height (all of it without error).
#include "Exceptions.h"
#include "JpegImage.h"
#include "Require.h"
#include "ScratchFolder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <string_view>

using namespace quelmor;
using quelmor::fuzz::require;

namespace {

// Logos are small; a low limit keeps a header that claims a huge picture from
// making one run take seconds, and still drives the refusal of such pictures.
constexpr int kAllocationLimitMiB = 2;

TJPEGImage heldBefore;

void loadHeldBefore()
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    require(picture.save(&buffer, "JPEG"), "Qt's JPEG writer makes the picture held before a load");
    quelmor::fuzz::writeFile("held.jpg",
                             std::string_view(bytes.constData(), std::size_t(bytes.size())));
    heldBefore.LoadFromFile("held.jpg");
}

void checkDecoding(const TJPEGImage& picture)
{
    const JpegDecoding decoding = picture.Decode();
    if (!decoding.error) {
        require(decoding.image.format() == QImage::Format_RGB32, "a picture decodes to RGB32");
        require(decoding.image.width() == picture.Width() &&
                    decoding.image.height() == picture.Height(),
                "a picture decoded without error has its header's size");
        return;
    }
    try {
        std::rethrow_exception(decoding.error);
    } catch (const EJPEG&) {
    }
    if (!decoding.image.isNull())
        require(decoding.image.width() == picture.Width() &&
                    decoding.image.height() <= picture.Height(),
                "the rows before an error are at most the header's picture");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quelmor::fuzz::enterScratchFolder();
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    loadHeldBefore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quelmor::fuzz::writeFile("logo.jpg",
                             std::string_view(reinterpret_cast<const char*>(data), size));
    TJPEGImage picture = heldBefore;
    try {
        picture.LoadFromFile("logo.jpg");
    } catch (const EJPEG&) {
        require(!picture.Empty() && picture.Width() == heldBefore.Width() &&
                    picture.Height() == heldBefore.Height(),
                "a failed load keeps the picture held before");
        return 0;
    }
    require(!picture.Empty(), "a loaded picture is not empty");
    checkDecoding(picture);
    return 0;
}
