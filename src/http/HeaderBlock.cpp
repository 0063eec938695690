// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HeaderBlock.h"

#include <algorithm>
#include <cctype>

namespace quelmor {

namespace {

// Finds where a header block ends in bytes that may still be arriving, and rewrites a whole block
// with uniform line ends. Both cut lines at LF and drop at most one CR before it.
// mayBeginStatusLine() works on a mere prefix, so it can judge before a line is complete.
std::string_view withoutCr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "HTTP/1.0 200": the version, one space and three digits, and nothing after.
bool lacksReasonPhrase(std::string_view statusLine)
{
    return statusLine.size() == 12 && statusLine[8] == ' ' &&
           std::all_of(statusLine.begin() + 9, statusLine.end(), isDigit);
}

} // namespace

std::optional<std::size_t> headerBlockLength(std::string_view bytes, std::size_t& resumeAt)
{
    for (std::size_t start = resumeAt;;) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            // Keeps the start of the unfinished line, not the end of the bytes, since the line
            // must be seen whole to know whether it is empty. After "A\r\n\r" this is 3, and a
            // following LF gives the length 5.
            resumeAt = start;
            return std::nullopt;
        }
        // The status line is never the empty line that ends the block.
        if (start > 0 && withoutCr(bytes.substr(start, end - start)).empty())
            return end + 1;
        start = end + 1;
    }
}

std::string rewriteHeaderBlock(std::string_view block)
{
    std::string rewritten;
    bool statusLine = true;
    for (std::size_t start = 0; start < block.size();) {
        std::size_t end = block.find('\n', start);
        // A last line without LF is kept and still gets its CR LF.
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = withoutCr(block.substr(start, end - start));
        rewritten += line;
        if (statusLine && lacksReasonPhrase(line))
            rewritten += ' ';
        rewritten += "\r\n";
        statusLine = false;
        start = end + 1;
    }
    return rewritten;
}

bool mayBeginStatusLine(std::string_view bytes)
{
    constexpr std::string_view shape = "HTTP/0.0 ";
    const std::size_t n = std::min(bytes.size(), shape.size());
    // Only the bytes present are compared, so an empty text or "HTTP/1" still fits.
    for (std::size_t i = 0; i < n; ++i) {
        const bool fits = shape[i] == '0' ? isDigit(bytes[i]) : bytes[i] == shape[i];
        if (!fits)
            return false;
    }
    return true;
}

} // namespace quelmor
