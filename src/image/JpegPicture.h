#pragma once

#include "core/Error.h"

#include <QImage>
#include <QSize>
#include <exception>
#include <memory>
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
// its file's bytes; copies share those bytes.
class JpegPicture
{
public:
    JpegPicture() = default;
    // Parses the header; raises JpegError with the JPEG library's message code
    // when it is damaged.
    explicit JpegPicture(std::string bytes);

    bool isNull() const { return !data_; }
    QSize size() const { return size_; }

    // Decodes the whole picture at full scale into QImage::Format_RGB32.
    // Warnings of the library (a file cut short, for one) are not errors: the
    // picture is then what the library makes of the data.
    JpegDecoding decode() const;

private:
    std::shared_ptr<const std::string> data_;
    QSize size_;
};

} // namespace quelmor
