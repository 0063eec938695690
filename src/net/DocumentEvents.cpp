// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/DocumentEvents.h"

#include "net/DocumentSink.h"

namespace quelmor {

template <typename Call> bool DocumentEvents::call(Call&& sinkCall)
{
    try {
        sinkCall();
    } catch (...) {
        // A sink's failure ends the transfer but never reaches its owner.
        sinkFailed_ = true;
        return false;
    }
    return true;
}

bool DocumentEvents::deliver(std::string_view piece)
{
    if (piece.empty())
        return true;
    if (!begun_) {
        begun_ = true;
        if (!call([this] { sink_.begin(); }))
            return false;
        open_ = true;
    }
    return call([this, piece] { sink_.write(piece); });
}

void DocumentEvents::end()
{
    if (!open_)
        return;
    open_ = false;
    call([this] { sink_.end(); });
}

} // namespace quelmor
