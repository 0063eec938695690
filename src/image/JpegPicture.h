// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

#include <QImage>
#include <QSize>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// A JPEG picture could not be read; the message is "JPEG error #%d" with the
// JPEG library's message code.
class JpegError : public Error
{
public:
    explicit JpegError(int code);
};

// What decoding a picture produced. When the picture data holds a fatal error,
// error is the JpegError for it and image holds the rows decoded before it (a
// null image when there were none).
struct JpegDecoding
{
    QImage image;
    std::exception_ptr error;
    // The library's first warning about the part decoded, in its own words
    // ("Premature end of JPEG file"); empty when it had none. The launcher
    // shows such a picture all the same; the publisher refuses it.
    std::string warning;
};

// A JPEG picture: its compressed bytes and the size its header gives. Nothing is
// decoded until decode() is called. Copies share the bytes and what was decoded
// of them, so a picture used in many places is held and decoded once.
class JpegPicture
{
public:
    JpegPicture() = default;
    // Parses the header; raises JpegError with the JPEG library's message code
    // when it is damaged.
    explicit JpegPicture(std::string bytes);

    bool isNull() const { return !data_; }
    QSize size() const;

    // Decodes the top-left part of the picture at full scale, at most
    // `visible` in size (the whole picture when `visible` is empty), into
    // QImage::Format_RGB32. Only that part is decoded and held. Warnings of
    // the library (a file cut short, for one) are not errors: the picture is
    // then what the library makes of the data, and the first warning is kept
    // in the decoding's `warning`.
    JpegDecoding decode(QSize visible = {}) const;

private:
    struct Data
    {
        std::string bytes;
        QSize size;
        std::optional<JpegDecoding> decoded;
        QSize decodedSize;
    };

    std::shared_ptr<Data> data_;
};

// The size the header of the picture in `bytes` gives, read without keeping
// the bytes or decoding anything: a logo's check reads thousands of headers.
// Raises JpegError with the library's message code when the header is
// damaged.
QSize readJpegSize(std::string_view bytes);

// Decodes the top-left part of the picture in `bytes` as JpegPicture::decode
// does, without keeping the bytes: what a cell shows of a logo is made from
// the bytes just read and checked, which are then let go. Raises JpegError
// when the header is damaged; an error in the picture data is the decoding's
// error.
JpegDecoding decodeJpegPart(std::string_view bytes, QSize visible);

} // namespace quelmor
