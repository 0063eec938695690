#pragma once

#include <string_view>

namespace quelmor {

// Where one transfer's documents go. For every answer with a body: begin() at
// the body's first bytes, write() for each piece in order, end() when the body
// is complete or the connection ends after it began. A relocation answer with
// a body is a document of its own, ahead of the one at the new location.
//
// An exception thrown here never reaches the caller of the transfer: the
// connection is dropped and the transfer ends; after a failed begin() no end()
// follows.
class DocumentSink
{
public:
    virtual ~DocumentSink() = default;

    virtual void begin() {}
    virtual void write(std::string_view bytes) = 0;
    virtual void end() {}
};

} // namespace quelmor
