// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

#include <QImage>
#include <QSize>
#include <exception>
#include <functional>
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
// decoded until decode() is called, so a picture that is never shown costs only
// its file's bytes. Copies share the bytes and what was decoded of them, so a
// logo shown in many cells is held and decoded once.
class JpegPicture
{
public:
    // Where the bytes are when the picture is decoded: none when they are gone
    // or no longer what they were (nothing is then shown).
    using Source = std::function<std::optional<std::string>()>;

    JpegPicture() = default;
    // Parses the header; raises JpegError with the JPEG library's message code
    // when it is damaged.
    explicit JpegPicture(std::string bytes);
    // The same, for a picture whose bytes are not held but fetched from the
    // source when it is decoded: a grid of thousands of logos holds the bytes
    // of none of them, and reads only those it shows.
    JpegPicture(std::string_view bytes, Source source);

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
        Source source;
        QSize size;
        std::optional<JpegDecoding> decoded;
        QSize decodedSize;
    };
    static JpegDecoding decodePart(std::string_view data, QSize wanted);
    void readHeader(std::string_view bytes);

    std::shared_ptr<Data> data_;
};

} // namespace quelmor
