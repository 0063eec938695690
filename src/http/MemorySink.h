// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "http/BodySink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quelmor {

// Keeps the first bytes of a transfer's body in memory, up to a limit: a
// server that sends without end cannot make the memory grow without end.
// Past `readLimit` bytes it stops the transfer, which then has all it needs.
class MemorySink : public BodySink
{
public:
    explicit MemorySink(std::size_t limit, std::size_t readLimit = SIZE_MAX)
        : limit_(limit), readLimit_(readLimit)
    {}

    bool write(std::string_view body) override;

    const std::string& bytes() const { return bytes_; }
    // The body went on past the read limit, and was not read to its end.
    bool cutShort() const { return cutShort_; }

private:
    std::size_t limit_;
    std::size_t readLimit_;
    std::size_t read_ = 0;
    bool cutShort_ = false;
    std::string bytes_;
};

} // namespace quelmor
