// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/JpegPicture.h"

#include "core/Error.h"
#include "support/linux/JpegSamples.h"

#include <cstdio> // jpeglib.h needs FILE and size_t declared before it
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <string>
#include <utility>
#include <vector>

using namespace quelmor;
namespace js = jpegsamples;

namespace {

const QColor red(220, 20, 30);
const QColor blue(20, 40, 200);
const QColor green(30, 180, 60);
const QColor darkRed(128, 0, 0);

std::string messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (...) {
        return "(not one of ours)";
    }
}

std::string jpegError(int code)
{
    return "JPEG error #" + std::to_string(code);
}

JpegPicture loaded(const std::string& bytes)
{
    return JpegPicture(bytes);
}

struct DecodeCase
{
    const char* name;
    std::string bytes;
    int width;
    int height;
    std::vector<std::pair<QPoint, QColor>> samples;
};

TEST(JpegPicture, LoadsTheSizeAndDecodesAtFullScaleIntoRgb)
{
    const DecodeCase cases[] = {
        {"colour picture larger than a cell",
         js::corner(300, 100, 192, 64, red, blue),
         300,
         100,
         {{{0, 0}, red}, {{191, 63}, red}, {{192, 0}, blue}, {{0, 64}, blue}, {{299, 99}, blue}}},
        {"grey picture",
         js::solid(100, 40, QColor(90, 90, 90), js::Kind::Gray),
         100,
         40,
         {{{0, 0}, QColor(90, 90, 90)}, {{99, 39}, QColor(90, 90, 90)}}},
        {"CMYK picture with the Adobe marker",
         js::solid(100, 40, darkRed, js::Kind::AdobeCmyk),
         100,
         40,
         {{{0, 0}, darkRed}, {{99, 39}, darkRed}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegPicture image = loaded(c.bytes);
        EXPECT_EQ(image.size().width(), c.width);
        EXPECT_EQ(image.size().height(), c.height);
        const JpegDecoding decoding = image.decode();
        EXPECT_FALSE(decoding.error);
        ASSERT_EQ(decoding.image.size(), QSize(c.width, c.height));
        EXPECT_EQ(decoding.image.format(), QImage::Format_RGB32);
        for (const auto& [point, colour] : c.samples)
            EXPECT_TRUE(js::near(decoding.image.pixelColor(point), colour))
                << point.x() << "," << point.y() << ": "
                << decoding.image.pixelColor(point).name().toStdString();
    }
}

TEST(JpegPicture, ADamagedHeaderRaisesTheLibrarysMessageCode)
{
    const std::string valid = js::solid(100, 40, green);
    const std::pair<const char*, std::pair<std::string, int>> cases[] = {
        {"no start-of-image marker", {"GIF89a, not a JPEG at all", JERR_NO_SOI}},
        {"empty file", {"", JERR_INPUT_EMPTY}},
        {"header cut short", {valid.substr(0, 30), JERR_NO_IMAGE}},
    };
    for (const auto& [name, input] : cases) {
        SCOPED_TRACE(name);
        try {
            loaded(input.first);
            ADD_FAILURE() << "no error";
        } catch (const JpegError& e) {
            EXPECT_EQ(e.message(), jpegError(input.second));
        }
    }
    // The message code of libjpeg-turbo for a file that is no JPEG.
    EXPECT_EQ(jpegError(JERR_NO_SOI), "JPEG error #53");
}

// The launcher shows what the library makes of a file cut short; the
// publisher refuses it on the warning that comes with it.
TEST(JpegPicture, AFileCutShortDecodesWithoutAnErrorButWithAWarning)
{
    const std::string whole = js::corner(300, 100, 192, 64, red, blue);
    const JpegPicture image = loaded(whole.substr(0, whole.size() / 2));
    const JpegDecoding decoding = image.decode();
    EXPECT_FALSE(decoding.error) << messageOf(decoding.error);
    ASSERT_EQ(decoding.image.size(), QSize(300, 100));
    EXPECT_TRUE(js::near(decoding.image.pixelColor(0, 0), red));
    EXPECT_EQ(decoding.warning, "Premature end of JPEG file");

    // The cut lies below a cell's part, which decodes without noticing it:
    // only the whole picture shows every warning.
    EXPECT_EQ(image.decode({192, 8}).warning, "");
    EXPECT_EQ(image.decode().warning, "Premature end of JPEG file");
}

TEST(JpegPicture, SoundPicturesDecodeWithoutAWarning)
{
    const std::string valid = js::corner(300, 100, 192, 64, red, blue);
    for (const std::string& bytes :
         {valid, js::encode(loaded(valid).decode().image, js::Kind::ProgressiveRgb),
          js::solid(300, 100, red, js::Kind::Gray), js::solid(300, 100, red, js::Kind::AdobeCmyk)})
        for (const QSize visible : {QSize(), QSize(192, 64)})
            EXPECT_EQ(loaded(bytes).decode(visible).warning, "");
}

TEST(JpegPicture, AnErrorInThePictureDataKeepsTheRowsDecodedBeforeIt)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        int code;
        int rowsKept;
    };
    const std::string valid = js::corner(300, 100, 192, 64, red, blue);
    const Case cases[] = {
        {"undefined tables: fails before the first row", js::withUndefinedTables(valid),
         JERR_NO_HUFF_TABLE, 0},
        {"second frame at the end: fails after the last row", js::withSecondFrameAtEnd(valid),
         JERR_SOF_DUPLICATE, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegPicture image = loaded(c.bytes); // the header is sound
        EXPECT_EQ(image.size().width(), 300);
        const JpegDecoding decoding = image.decode();
        ASSERT_TRUE(decoding.error);
        EXPECT_EQ(messageOf(decoding.error), jpegError(c.code));
        EXPECT_EQ(decoding.image.height(), c.rowsKept);
        if (c.rowsKept > 0) {
            EXPECT_TRUE(js::near(decoding.image.pixelColor(0, 0), red));
            EXPECT_TRUE(js::near(decoding.image.pixelColor(299, c.rowsKept - 1), blue));
        }
    }
}

// A logo shows only its top-left part, so only that part is decoded, and
// however large the picture declares itself, only that part is held.
TEST(JpegPicture, DecodesOnlyTheVisiblePart)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        QSize visible;
        QSize decoded;
    };
    const std::string valid = js::corner(300, 100, 192, 64, red, blue);
    const std::string progressive =
        js::encode(loaded(valid).decode().image, js::Kind::ProgressiveRgb);
    const Case cases[] = {
        {"the cell of a logo", valid, {192, 64}, {192, 64}},
        {"wider than the picture", valid, {500, 64}, {300, 64}},
        {"taller than the picture", valid, {192, 300}, {192, 100}},
        {"the whole picture", valid, {}, {300, 100}},
        {"a part not on block boundaries", valid, {37, 5}, {37, 5}},
        {"a gray picture", js::solid(300, 100, red, js::Kind::Gray), {192, 64}, {192, 64}},
        {"a CMYK picture", js::solid(300, 100, red, js::Kind::AdobeCmyk), {192, 64}, {192, 64}},
        {"a progressive picture", progressive, {192, 64}, {192, 64}},
        // 5790 by 5790 would take 134 MB whole.
        {"a small file declaring a huge picture",
         js::declaringSize(valid, 5790, 5790),
         {192, 64},
         {192, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegDecoding decoding = loaded(c.bytes).decode(c.visible);
        EXPECT_FALSE(decoding.error) << messageOf(decoding.error);
        EXPECT_EQ(decoding.image.size(), c.decoded);
    }

    // The part decoded is the picture's own top-left part, pixel for pixel.
    const QImage whole = loaded(valid).decode().image;
    const QImage part = loaded(valid).decode({192, 64}).image;
    EXPECT_EQ(part, whole.copy(0, 0, 192, 64));
    EXPECT_TRUE(js::near(part.pixelColor(191, 63), red));
}

// Copies of a picture share what was decoded: a logo in many cells is held once.
TEST(JpegPicture, CopiesShareTheDecodedPixels)
{
    const JpegPicture picture = loaded(js::solid(300, 100, green));
    const JpegPicture copy = picture;
    const QImage first = picture.decode({192, 64}).image;
    EXPECT_EQ(copy.decode({192, 64}).image.constBits(), first.constBits());
    // Another part is decoded afresh.
    EXPECT_EQ(copy.decode({100, 10}).image.size(), QSize(100, 10));
}

// A logo's check reads the header, or decodes what a cell shows, from bytes
// it then lets go: as a picture would, a damaged header raised, damaged
// picture data told with what was decoded before it.
TEST(JpegPicture, BytesNotKeptGiveWhatAPictureGives)
{
    const std::string valid = js::corner(300, 100, 192, 64, red, blue);
    for (const std::string& bytes :
         {valid, js::withUndefinedTables(valid), js::withSecondFrameAtEnd(js::solid(192, 64, red)),
          js::solid(100, 40, green, js::Kind::AdobeCmyk)}) {
        const JpegPicture picture = loaded(bytes);
        EXPECT_EQ(readJpegSize(bytes), picture.size());
        for (const QSize visible : {QSize(192, 64), QSize()}) {
            const JpegDecoding expected = picture.decode(visible);
            const JpegDecoding decoding = decodeJpegPart(bytes, visible);
            EXPECT_EQ(decoding.image, expected.image);
            EXPECT_EQ(bool(decoding.error), bool(expected.error));
            if (decoding.error && expected.error) {
                EXPECT_EQ(messageOf(decoding.error), messageOf(expected.error));
            }
        }
    }
    for (const std::string& damaged : {std::string("GIF89a"), valid.substr(0, 30)}) {
        EXPECT_THROW(readJpegSize(damaged), JpegError);
        EXPECT_THROW(decodeJpegPart(damaged, {192, 64}), JpegError);
    }
}

// A progressive picture keeps all its coefficients while it is decoded; one
// that would need more than the decoder may take is refused, not decoded.
TEST(JpegPicture, APictureNeedingTooMuchMemoryToDecodeIsRefused)
{
    const std::string huge =
        js::declaringSize(js::solid(64, 64, green, js::Kind::ProgressiveRgb), 20000, 20000);
    ASSERT_FALSE(huge.empty());
    const JpegDecoding decoding = loaded(huge).decode({192, 64});
    ASSERT_TRUE(decoding.error);
    EXPECT_EQ(messageOf(decoding.error).rfind("JPEG error #", 0), 0u);
    EXPECT_TRUE(decoding.image.isNull());
}

} // namespace
