// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/JpegPicture.h"

#include <QImageReader>
#include <QSysInfo>
#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <jerror.h>
#include <jpeglib.h>
#include <vector>

namespace quelmor {
namespace {

// The library's pixel layout that is QImage::Format_RGB32 in memory; the
// library fills the unused byte with 0xFF, as that format wants.
constexpr J_COLOR_SPACE rgb32Space =
    QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// What the decoder may allocate for one picture. A logo shows 192 by 64 pixels,
// which takes a few hundred KiB even from a picture thousands of pixels wide;
// only a progressive picture keeps all its coefficients (two bytes a sample),
// and one that needs more than this is refused rather than allowed to take
// the memory of the whole program.
constexpr long kDecoderMemoryLimit = 64L * 1024 * 1024;

// One decompression by the JPEG library. The library reports a fatal error by
// calling error_exit from inside its own C frames; ours jumps back to run(),
// which hands the message code to our frame, so no C++ exception ever passes
// through the library.
class Decompression
{
public:
    Decompression()
    {
        info_.err = jpeg_std_error(&errors_);
        errors_.error_exit = &jumpBack;
        errors_.output_message = &ignoreMessage;
        errors_.emit_message = &keepFirstWarning;
        info_.client_data = this;
    }
    ~Decompression() { jpeg_destroy_decompress(&info_); }
    Decompression(const Decompression&) = delete;
    Decompression& operator=(const Decompression&) = delete;

    // Runs library calls; returns 0, or the message code of the fatal error that
    // ended them. A step keeps only plain values in its own frame, since the
    // jump skips it without running destructors.
    template <class Step> [[gnu::noinline]] int run(Step&& step)
    {
        if (setjmp(jump_) != 0)
            return errors_.msg_code;
        step(&info_);
        return 0;
    }

    // Sets up the library on first use; used again, the object takes the next
    // picture without setting up its memory anew. 0, or the error's code.
    int readHeader(std::string_view data)
    {
        return run([&data](j_decompress_ptr info) {
            if (!info->mem) {
                jpeg_create_decompress(info);
                info->mem->max_memory_to_use = kDecoderMemoryLimit;
            } else {
                jpeg_abort_decompress(info);
            }
            jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(data.data()), data.size());
            jpeg_read_header(info, TRUE);
        });
    }

    jpeg_decompress_struct& info() { return info_; }
    std::string firstWarning() const { return firstWarning_; }

private:
    [[noreturn]] static void jumpBack(j_common_ptr info)
    {
        std::longjmp(static_cast<Decompression*>(info->client_data)->jump_, 1);
    }
    // Messages are never printed: the picture is shown as the library decodes it.
    static void ignoreMessage(j_common_ptr) {}
    // A damaged file may warn once per row; the first warning tells what is
    // wrong. It is formatted into a fixed buffer, since nothing that could
    // throw may run inside the library's frames.
    static void keepFirstWarning(j_common_ptr info, int level)
    {
        if (level >= 0)
            return;
        if (info->err->num_warnings++ == 0)
            info->err->format_message(
                info, static_cast<Decompression*>(info->client_data)->firstWarning_);
    }

    jpeg_decompress_struct info_{};
    jpeg_error_mgr errors_{};
    std::jmp_buf jump_{};
    char firstWarning_[JMSG_LENGTH_MAX] = {};
};

bool isCmyk(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// The library gives CMYK only as ink values. Pictures written by Adobe's
// programs, known by their Adobe marker, store them inverted (255 is no ink).
void cmykToRgb(const JSAMPLE* cmyk, QRgb* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        const auto light = [inverted](JSAMPLE v) { return inverted ? int(v) : 255 - int(v); };
        const int k = light(cmyk[3]);
        out[x] = qRgb(light(cmyk[0]) * k / 255, light(cmyk[1]) * k / 255, light(cmyk[2]) * k / 255);
    }
}

// Qt's own image readers refuse pictures above this size; a header could
// otherwise ask for gigabytes before a single row is decoded.
bool withinAllocationLimit(JDIMENSION width, JDIMENSION height)
{
    const qint64 limitMiB = QImageReader::allocationLimit();
    return limitMiB <= 0 || qint64(width) * qint64(height) * 4 <= limitMiB * 1024 * 1024;
}

JpegDecoding failed(int code, QImage rows = {}, std::string warning = {})
{
    return {std::move(rows), std::make_exception_ptr(JpegError(code)), std::move(warning)};
}

QSize sizeOf(const jpeg_decompress_struct& info)
{
    return {int(info.image_width), int(info.image_height)};
}

// Decodes the top-left `wanted` part of the picture whose header `jpeg` has
// read.
JpegDecoding decodeAfterHeader(Decompression& jpeg, QSize wanted)
{
    if (!withinAllocationLimit(JDIMENSION(wanted.width()), JDIMENSION(wanted.height())))
        return failed(JERR_OUT_OF_MEMORY);

    const bool cmyk = isCmyk(jpeg.info());
    // Only the top-left part shows: columns to its right are not decoded
    // (the library crops to whole blocks, so a few more may come), and rows
    // below it are never read.
    if (const int code = jpeg.run([cmyk, wanted](j_decompress_ptr info) {
            info->out_color_space = cmyk ? JCS_CMYK : rgb32Space;
            info->scale_num = info->scale_denom = 1;
            jpeg_start_decompress(info);
            JDIMENSION left = 0;
            JDIMENSION width = JDIMENSION(wanted.width());
            if (width < info->output_width)
                jpeg_crop_scanline(info, &left, &width);
        }))
        return failed(code);

    const auto& info = jpeg.info();
    const JDIMENSION rows = std::min(info.output_height, JDIMENSION(wanted.height()));
    QImage image(int(info.output_width), int(rows), QImage::Format_RGB32);
    if (image.isNull())
        return failed(JERR_OUT_OF_MEMORY);
    std::vector<JSAMPLE> cmykRow(cmyk ? std::size_t(info.output_width) * 4 : 0);
    const int code = jpeg.run([&image, &cmykRow, cmyk, rows](j_decompress_ptr in) {
        while (in->output_scanline < rows) {
            uchar* line = image.scanLine(int(in->output_scanline));
            JSAMPROW row = cmyk ? cmykRow.data() : line;
            if (jpeg_read_scanlines(in, &row, 1) != 1)
                break;
            if (cmyk)
                cmykToRgb(row, reinterpret_cast<QRgb*>(line), in->output_width,
                          in->saw_Adobe_marker);
        }
        // The rows below the visible part are left unread.
        if (in->output_scanline == in->output_height)
            jpeg_finish_decompress(in);
    });
    // Cut to the wanted part: the crop may have left a few more columns, and
    // an error may have come before the last row.
    const int decodedRows = int(info.output_scanline);
    if (image.width() != wanted.width() || image.height() != decodedRows)
        image = decodedRows > 0 ? image.copy(0, 0, wanted.width(), decodedRows) : QImage();
    if (code == 0)
        return {std::move(image), nullptr, jpeg.firstWarning()};
    return failed(code, std::move(image), jpeg.firstWarning());
}

// The visible part of a picture of this size that is decoded.
QSize wantedPart(QSize visible, QSize size)
{
    return visible.isEmpty() ? size : visible.boundedTo(size);
}

} // namespace

JpegError::JpegError(int code) : Error("JPEG error #" + std::to_string(code)) {}

JpegPicture::JpegPicture(std::string bytes) : data_(std::make_shared<Data>())
{
    data_->size = readJpegSize(bytes);
    data_->bytes = std::move(bytes);
}

QSize JpegPicture::size() const
{
    return data_ ? data_->size : QSize();
}

JpegDecoding JpegPicture::decode(QSize visible) const
{
    if (!data_)
        return {};
    const QSize wanted = wantedPart(visible, data_->size);
    if (!data_->decoded || data_->decodedSize != wanted) {
        Decompression jpeg;
        const int code = jpeg.readHeader(data_->bytes);
        data_->decoded = code != 0 ? failed(code) : decodeAfterHeader(jpeg, wanted);
        data_->decodedSize = wanted;
    }
    return *data_->decoded;
}

QSize readJpegSize(std::string_view bytes)
{
    // One object reads every header on this thread: a grid of thousands of
    // logos reads thousands of headers.
    thread_local Decompression headers;
    if (const int code = headers.readHeader(bytes))
        throw JpegError(code);
    return sizeOf(headers.info());
}

JpegDecoding decodeJpegPart(std::string_view bytes, QSize visible)
{
    Decompression jpeg;
    if (const int code = jpeg.readHeader(bytes))
        throw JpegError(code);
    return decodeAfterHeader(jpeg, wantedPart(visible, sizeOf(jpeg.info())));
}

} // namespace quelmor
