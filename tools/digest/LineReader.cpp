// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/LineReader.h"

#include "tools/digest/InputFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quelmor {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

} // namespace

LineReader::LineReader(const InputFile& file, std::size_t maxLength)
    : file_(file), maxLength_(maxLength),
      buffer_(std::make_unique_for_overwrite<char[]>(kPieceSize))
{}

LineReader::Result LineReader::next(std::string& line)
{
    line.clear();
    bool started = false;
    bool tooLong = false;
    for (;;) {
        if (begin_ == end_ && !fill())
            return !started ? Result::End : tooLong ? Result::TooLong : Result::Line;
        started = true;
        const char* start = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t length = lf ? static_cast<std::size_t>(lf - start) : available;
        if (!tooLong && length > maxLength_ - line.size()) {
            tooLong = true;
            line.clear();
        }
        if (!tooLong)
            line.append(start, length);
        begin_ += length;
        if (lf) {
            ++begin_;
            return tooLong ? Result::TooLong : Result::Line;
        }
    }
}

bool LineReader::fill()
{
    for (;;) {
        const ssize_t n = ::read(file_.fd(), buffer_.get(), kPieceSize);
        if (n >= 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
            return n > 0;
        }
        if (errno != EINTR)
            throw FileError(file_.displayName(), errno);
    }
}

} // namespace quelmor
