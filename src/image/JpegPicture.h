#pragma once

#include "core/Error.h"

#include <QImage>
#include <QSize>
#include <exception>
#include <memory>
#include <optional>
#include <string>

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
};

// A JPEG picture: its compressed bytes and the size its header gives. Nothing is
// decoded until decode() is called, so a picture that is never shown costs only
// its file's bytes. Copies share the bytes and what was decoded of them, so a
// logo shown in many cells is held and decoded once.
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
    // then what the library makes of the data.
    JpegDecoding decode(QSize visible = {}) const;

private:
    struct Data
    {
        std::string bytes;
        QSize size;
        std::optional<JpegDecoding> decoded;
        QSize decodedSize;
    };
    static JpegDecoding decodePart(const std::string& data, QSize wanted);

    std::shared_ptr<Data> data_;
};

} // namespace quelmor
