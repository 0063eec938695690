// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/JpegSamples.h"

#include <QPainter>
#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <cstdlib>
#include <jpeglib.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace jpegsamples {
namespace {

// Adobe's programs store CMYK inverted (255 is no ink) and say so with the
// Adobe marker, which libjpeg writes for every CMYK picture.
void toInvertedCmyk(QRgb rgb, JSAMPLE* out)
{
    // The largest channel is stored as the inverted black, and each channel is scaled up by it, so
    // that share * light / 255 gives the channel back. For (200, 100, 0), light is 200 and the
    // samples are 255, 127, 0, 200; green comes back as 99, a step lost to rounding.
    const int light = std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    // Black has light 0, which must not be divided by: all four samples are then 0, full ink.
    const auto share = [light](int v) { return JSAMPLE(light == 0 ? 0 : v * 255 / light); };
    out[0] = share(qRed(rgb));
    out[1] = share(qGreen(rgb));
    out[2] = share(qBlue(rgb));
    out[3] = JSAMPLE(light);
}

// `marker` is the index of the segment's 0xFF byte. The length is big-endian and counts its own
// two bytes but not the marker's, so the next segment starts at marker + 2 + length. The casts
// keep bytes above 0x7F from turning negative where char is signed.
std::size_t segmentLength(const std::string& jpeg, std::size_t marker)
{
    return std::size_t(static_cast<unsigned char>(jpeg[marker + 2])) * 256 +
           static_cast<unsigned char>(jpeg[marker + 3]);
}

// Walks the header's segments from the one after the start-of-image marker.
std::size_t findSegment(const std::string& jpeg, unsigned char code)
{
    // Only for segments up to the first scan header: the compressed data after it has no lengths
    // to step by. A length of 16 at index 2 leads to index 20.
    for (std::size_t at = 2; at + 4 <= jpeg.size(); at += 2 + segmentLength(jpeg, at))
        if (static_cast<unsigned char>(jpeg[at + 1]) == code)
            return at;
    throw std::runtime_error("segment not found");
}

} // namespace

std::string encode(const QImage& picture, Kind kind)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Given a null buffer, libjpeg allocates one itself and grows it as needed; it belongs to the
    // caller afterwards.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    const int components = kind == Kind::Gray ? 1 : kind == Kind::AdobeCmyk ? 4 : 3;
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = components;
    info.in_color_space = kind == Kind::Gray        ? JCS_GRAYSCALE
                          : kind == Kind::AdobeCmyk ? JCS_CMYK
                                                    : JCS_RGB;
    // The defaults are derived from the input colour space, so that is set first. They also
    // overwrite quality, scans and sampling, so those are set after them, and before compression
    // starts.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (kind == Kind::ProgressiveRgb)
        jpeg_simple_progression(&info);
    // Full colour resolution keeps colours from bleeding across an edge.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(rgb.width()) * std::size_t(components));
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            JSAMPLE* out = row.data() + std::size_t(x) * std::size_t(components);
            if (kind == Kind::Gray) {
                // qGray weighs the channels 11, 16 and 5 out of 32, so pure red is stored as 87.
                out[0] = JSAMPLE(qGray(pixel));
            } else if (kind == Kind::AdobeCmyk) {
                toInvertedCmyk(pixel, out);
            } else {
                out[0] = JSAMPLE(qRed(pixel));
                out[1] = JSAMPLE(qGreen(pixel));
                out[2] = JSAMPLE(qBlue(pixel));
            }
        }
        JSAMPROW rows[] = {row.data()};
        // This call advances next_scanline, which ends the loop.
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets the final buffer and size; destroying the
    // compressor leaves that buffer allocated.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const std::unique_ptr<unsigned char, decltype(&std::free)> owned(buffer, &std::free);
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

// Only the first frame header found is changed, and without one the result is empty. A width of
// 300 is written as 0x01, 0x2C; bits above the low sixteen are lost.
std::string declaringSize(std::string jpeg, int width, int height)
{
    // The frame header of a baseline or a progressive picture: marker, length,
    // precision, then height and width, high byte first.
    for (std::size_t at = 0; at + 9 <= jpeg.size(); ++at) {
        if (jpeg[at] != '\xff' || (jpeg[at + 1] != '\xc0' && jpeg[at + 1] != '\xc2'))
            continue;
        jpeg[at + 5] = char(height >> 8);
        jpeg[at + 6] = char(height & 0xff);
        jpeg[at + 7] = char(width >> 8);
        jpeg[at + 8] = char(width & 0xff);
        return jpeg;
    }
    return {};
}

std::string solid(int width, int height, QColor colour, Kind kind)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return encode(picture, kind);
}

std::string corner(int width, int height, int cornerWidth, int cornerHeight, QColor inside,
                   QColor outside)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(outside);
    // The painter is a temporary that ends with this statement, so the painting is complete before
    // encode reads the picture.
    QPainter(&picture).fillRect(0, 0, cornerWidth, cornerHeight, inside);
    return encode(picture);
}

std::string withUndefinedTables(std::string jpeg)
{
    const std::size_t scan = findSegment(jpeg, 0xDA);
    // The component count follows the marker and length; then each component has an id byte and a
    // table byte, so with three components the table bytes are at 6, 8 and 10. The high half picks
    // the DC table and the low half the AC table.
    const int components = static_cast<unsigned char>(jpeg[scan + 4]);
    for (int c = 0; c < components; ++c)
        jpeg[scan + 6 + std::size_t(c) * 2] = '\x33'; // tables 3, never defined
    return jpeg;
}

std::string withSecondFrameAtEnd(std::string jpeg)
{
    // 0xC0 is the baseline frame header, so a progressive picture throws here.
    const std::size_t frame = findSegment(jpeg, 0xC0);
    const std::string frameHeader = jpeg.substr(frame, 2 + segmentLength(jpeg, frame));
    jpeg.resize(jpeg.size() - 2); // the end-of-image marker
    return jpeg + frameHeader + "\xFF\xD9";
}

bool near(QColor actual, QColor expected)
{
    // Applied to each channel on its own: 249 matches 255, 248 does not. Alpha is not compared.
    constexpr int tolerance = 6;
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace jpegsamples
