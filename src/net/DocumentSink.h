// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quelmor {

// Where one transfer's document goes: the body of the response that ends the
// transfer. begin() at the body's first bytes, write() for each piece in
// order, end() when the body is complete, or when the connection ends or the
// transfer is abandoned after it began. A relocation's own body is never a
// document: servers fill it with a page about the move, which must not stand
// in for the document it points to.
//
// An exception thrown here never reaches the transfer's owner: the connection
// is dropped and the transfer ends; after a failed begin() no end() follows.
// A sink must outlive its transfer, which may end its document as it is
// destroyed.
class DocumentSink
{
public:
    virtual ~DocumentSink() = default;

    virtual void begin() {}
    virtual void write(std::string_view bytes) = 0;
    virtual void end() {}
};

} // namespace quelmor
