#pragma once

#include "net/DocumentSink.h"

#include <cstddef>
#include <string>

namespace quelmor {

// Keeps the first bytes of a transfer's document in memory, up to a limit: a
// server that answers without end cannot make the memory grow without end.
class MemorySink : public DocumentSink
{
public:
    explicit MemorySink(std::size_t limit) : limit_(limit) {}

    void write(std::string_view bytes) override;

    const std::string& bytes() const { return bytes_; }

private:
    std::size_t limit_;
    std::string bytes_;
};

} // namespace quelmor
