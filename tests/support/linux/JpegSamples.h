// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <string>

// Small JPEG files made on the spot by libjpeg's compressor, at the highest
// quality so that solid colours come back within a few steps.
namespace jpegsamples {

enum class Kind
{
    Rgb,
    ProgressiveRgb,
    Gray,
    AdobeCmyk
};

// A picture of the given size, encoded as the kind says.
std::string encode(const QImage& picture, Kind kind = Kind::Rgb);

// A picture filled with one colour.
std::string solid(int width, int height, QColor colour, Kind kind = Kind::Rgb);

// A width by height picture whose top-left part of cornerWidth by cornerHeight
// is one colour and the rest another.
std::string corner(int width, int height, int cornerWidth, int cornerHeight, QColor inside,
                   QColor outside);

// The scan header names Huffman tables that were never defined: the header
// loads, and decoding fails before the first row.
std::string withUndefinedTables(std::string jpeg);

// A second frame header in place of the end marker: every row decodes, and
// the error is found only at the end of the picture.
std::string withSecondFrameAtEnd(std::string jpeg);

// The same file with a frame header that declares this size, while the data
// still holds only the picture encoded: a small file that asks to be decoded
// into a large picture.
std::string declaringSize(std::string jpeg, int width, int height);

// Whether two colours are the same within what the compression changes.
bool near(QColor actual, QColor expected);

} // namespace jpegsamples
