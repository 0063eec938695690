// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/LineReader.h"

#include "tools/digest/InputFile.h"

#include <cstring>

namespace quelmor {
namespace {

// Cuts a file into lines from one buffer that fill() reloads. The bytes from begin_ to end_ are
// those not yet handed out and carry over between calls of next(); a line that spans pieces is
// gathered in the caller's string.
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
        // A last "a" without LF has set started, so it still comes out as a line here.
        if (begin_ == end_ && !fill())
            return !started ? Result::End : tooLong ? Result::TooLong : Result::Line;
        started = true;
        const char* start = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t length = lf ? static_cast<std::size_t>(lf - start) : available;
        // The kept text never exceeds maxLength_, so the subtraction cannot wrap: with a maximum
        // of 16384 and 10000 bytes held, 7000 more exceed the 6384 left.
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
    begin_ = 0;
    end_ = file_.read(buffer_.get(), kPieceSize);
    return end_ > 0;
}

} // namespace quelmor
