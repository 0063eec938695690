#pragma once

#include <QImage>
#include <exception>
#include <memory>
#include <string>

namespace quelmor {

// What decoding a picture produced. When the picture data holds a fatal error,
// error is the EJPEG for it and image holds the rows decoded before it (a null
// image when there were none).
struct JpegDecoding
{
    QImage image;
    std::exception_ptr error;
};

// A JPEG picture as loaded from a file: its compressed bytes and the size its
// header gives. Nothing is decoded until Decode is called, so a picture that is
// never shown costs only its file's bytes; copies share those bytes.
class TJPEGImage
{
public:
    // Reads the whole file and parses the JPEG header. Raises EFOpenError when
    // the file cannot be opened, and EJPEG with the JPEG library's message code
    // when the header is damaged; the picture held before is then kept.
    void LoadFromFile(const std::string& path);

    bool Empty() const { return !data_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Decodes the whole picture at full scale into QImage::Format_RGB32.
    // Warnings of the library (a file cut short, for one) are not errors: the
    // picture is then what the library makes of the data.
    JpegDecoding Decode() const;

private:
    std::shared_ptr<const std::string> data_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace quelmor
