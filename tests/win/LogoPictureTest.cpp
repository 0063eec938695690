// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/LogoPicture.h"

#include "PictureFiles.h"
#include "core/LauncherTexts.h"

#include <gtest/gtest.h>

using namespace quelmor::win;

namespace {

// Blue on the left 100 columns, red to the right; green below row 50.
std::uint32_t quarters(int x, int y)
{
    // The row is tested before the column, so from row 50 down green replaces both halves: (10,
    // 60) is green although its column lies in the blue part.
    if (y >= 50)
        return 0xFF00FF00;
    return x < 100 ? 0xFF0000FF : 0xFFFF0000;
}

// Whether a pixel is near the colour, allowing for JPEG's rounding.
bool near(std::uint32_t pixel, std::uint32_t colour)
{
    // Compares the four bytes of 0xAARRGGBB one by one, alpha included. A channel that is off by
    // 40 still passes, one off by 41 does not.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((pixel >> shift) & 0xFF);
        const int b = int((colour >> shift) & 0xFF);
        if (std::abs(a - b) > 40)
            return false;
    }
    return true;
}

} // namespace

TEST(LogoPicture, OnlyTheTopLeftPartACellShowsIsDecoded)
{
    // 300 x 100 is larger than the part asked for in both directions, so both sizes expected below
    // come from the limits and not from the picture.
    const std::string jpeg = encodedPicture(PictureFormat::Jpeg, 300, 100, quarters);
    const LogoPicture picture = decodeLogoPart(jpeg, 192, 64);
    ASSERT_EQ(picture.width, 192);
    ASSERT_EQ(picture.height, 64);
    ASSERT_EQ(picture.pixels.size(), 192u * 64u);
    // Pixels lie row by row without padding. (191, 63) is index 63 * 192 + 191 = 12287, the last
    // of 12288.
    const auto at = [&](int x, int y) {
        return picture.pixels[std::size_t(y) * 192 + std::size_t(x)];
    };
    // The points keep clear of the edges at column 100 and row 50, where JPEG mixes neighbouring
    // colours.
    EXPECT_TRUE(near(at(10, 10), 0xFF0000FF));
    EXPECT_TRUE(near(at(150, 10), 0xFFFF0000));
    EXPECT_TRUE(near(at(10, 60), 0xFF00FF00));
    EXPECT_TRUE(near(at(191, 63), 0xFF00FF00));
}

TEST(LogoPicture, ASmallerPictureIsDecodedWhole)
{
    const std::string jpeg = encodedPicture(PictureFormat::Jpeg, 100, 40, quarters);
    const LogoPicture picture = decodeLogoPart(jpeg, 192, 64);
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 40);
    // Index 39 * 100 + 99 = 3999 is the last pixel: rows are as long as the picture is wide, not
    // 192.
    EXPECT_TRUE(near(picture.pixels[std::size_t(39) * 100 + 99], 0xFF0000FF));
}

TEST(LogoPicture, WhatWicRefusesIsTheExceptionDisplaysWithItsReason)
{
    const std::string jpeg = encodedPicture(PictureFormat::Jpeg, 64, 64, quarters);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"another format", encodedPicture(PictureFormat::Png, 64, 64, quarters)},
        {"no picture", "<html>404 Not Found</html>"},
        {"empty", ""},
        {"the header cut short", jpeg.substr(0, 20)},
    };
    for (const auto& c : cases) {
        try {
            decodeLogoPart(c.bytes, 192, 64);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const PictureError& error) {
            // std::current_exception() gives the error only while it is being handled, so the text
            // is made inside the handler.
            const std::string shown = quelmor::exceptionDisplayText(std::current_exception());
            // "JPEG error 0x88982F50 (no JPEG picture)": the code to look up and
            // a reason, and no "." after the bracket.
            EXPECT_TRUE(shown.starts_with("JPEG error 0x")) << c.name << ": " << shown;
            EXPECT_TRUE(shown.ends_with(")")) << c.name << ": " << shown;
            // A failed HRESULT has its top bit set, which makes it negative as a signed number.
            EXPECT_LT(error.result(), 0) << c.name;
        }
    }
}
