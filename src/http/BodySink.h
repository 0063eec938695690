// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quelmor {

// Where one transfer's body goes: the body of the response that ends the
// transfer, written piece by piece in order, never an empty piece. A
// relocation's own body is never written: servers fill it with a page about
// the move, which must not stand in for the body it points to.
//
// write() returns whether the transfer is to go on: false is the only way a
// sink stops its transfer, which then ends without a failure of its own. A
// sink that needs to prepare for a body does so at its first write.
//
// end() follows once a body has begun, however the transfer ends: at the
// body's end, at the connection's close or a failure, after a write that
// stopped it, or when the transfer is abandoned. A sink must outlive its
// transfer, which may end the body as it is destroyed.
class BodySink
{
public:
    virtual ~BodySink() = default;

    virtual bool write(std::string_view body) = 0;
    virtual void end() {}
};

} // namespace quelmor
