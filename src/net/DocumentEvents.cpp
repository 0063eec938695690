#include "net/DocumentEvents.h"

#include "net/DocumentSink.h"
#include "net/TransferWait.h"

namespace quelmor {

DocumentEvents::DocumentEvents(DocumentSink& sink, const TransferWait& wait)
    : sink_(sink), wait_(wait)
{}

template <typename Call> bool DocumentEvents::call(Call&& sinkCall)
{
    if (wait_.isOwnerGone())
        return false;
    try {
        sinkCall();
    } catch (...) {
        // A sink's failure ends the transfer but never reaches the caller of get().
        sinkFailed_ = true;
        return false;
    }
    return !wait_.isOwnerGone();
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
