// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoImages.h"

#include "core/Error.h"
#include "image/JpegPicture.h"

namespace quelmor {
namespace {

// Enough for four screens of 1920 by 1200 pixels full of logos (about 180
// cells each, 48 KiB a logo): scrolling back and forth decodes nothing anew,
// and a catalogue of any size holds no more.
constexpr qsizetype kHeldBytes = 4 * 180 * 192 * 64 * 4;

} // namespace

LogoImages::LogoImages(LogoCache cache, std::shared_ptr<const HeldLogos> held, QObject* parent)
    : QObject(parent), cache_(std::move(cache)), held_(std::move(held)), images_(kHeldBytes)
{}

QImage LogoImages::image(const std::string& digest)
{
    const QByteArray key = QByteArray::fromStdString(digest);
    if (const QImage* held = images_.object(key))
        return *held;
    QImage decoded = decode(digest);
    // QCache owns what it holds.
    images_.insert(key, new QImage(decoded), std::max<qsizetype>(decoded.sizeInBytes(), 1));
    return decoded;
}

QImage LogoImages::decode(const std::string& digest)
{
    std::string bytes;
    std::optional<std::string_view> logo;
    try {
        logo = readLogo(cache_, held_.get(), digest, bytes);
    } catch (const Error&) {
        // Held by another program now: the cell stays empty, with no message
        // from inside a paint.
        return {};
    }
    if (!logo)
        return {};
    // The picture owns its bytes: a logo held in memory lends it a copy.
    if (logo->data() != bytes.data())
        bytes.assign(*logo);
    try {
        JpegDecoding decoding = JpegPicture(std::move(bytes)).decode(kShown);
        if (decoding.error && damaged_.insert(digest).second)
            QMetaObject::invokeMethod(
                this,
                [this, digest, error = decoding.error] { emit pictureDamaged(digest, error); },
                Qt::QueuedConnection);
        return std::move(decoding.image);
    } catch (const JpegError&) {
        // Its header was read when the grid was laid out; a file that changed
        // since shows nothing.
        return {};
    }
}

} // namespace quelmor
