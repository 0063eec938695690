/*
 * Passes an answer's body to the client's handlers through one guard, call, which checks that the
 * client still exists and catches whatever a handler throws. The first non-empty piece fires
 * begin, later ones only data, and end fires only while the document is open.
 */
#include "DocumentEvents.h"

#include "TransferWait.h"

#include <algorithm>
#include <limits>

namespace quelmor {

DocumentEvents::DocumentEvents(THttpCli& sender, const DocumentHandlers& handlers,
                               const TransferWait& wait)
    : sender_(sender), handlers_(handlers), wait_(wait)
{}

DocumentEvents::~DocumentEvents() = default;

template <typename Call> bool DocumentEvents::call(Call&& handlerCall)
{
    if (wait_.isOwnerGone())
        return false;
    try {
        handlerCall();
    } catch (...) {
        // A handler's failure ends the transfer but never reaches Get's caller.
        handlerFailed_ = true;
        return false;
    }
    // The handler may have destroyed the client while it ran, so the state is read again before
    // the caller goes on.
    return !wait_.isOwnerGone();
}

bool DocumentEvents::deliver(std::string_view piece)
{
    if (piece.empty())
        return true;
    if (!begun_) {
        // Set before the handler runs, so begin is tried only once; open_ follows only on success,
        // which keeps end() silent after a failed begin.
        begun_ = true;
        if (!call([this] {
                if (handlers_.begin)
                    handlers_.begin(sender_);
            }))
            return false;
        open_ = true;
    }
    // The event counts in 32 bits; a larger piece goes out in parts.
    constexpr std::size_t maxPiece = std::numeric_limits<std::int32_t>::max();
    while (!piece.empty()) {
        // A piece of 3,000,000,000 bytes goes out as 2,147,483,647 and then 852,516,353.
        const auto part = piece.substr(0, std::min(piece.size(), maxPiece));
        piece.remove_prefix(part.size());
        if (!call([&] {
                if (handlers_.data)
                    handlers_.data(sender_, part.data(), std::int32_t(part.size()));
            }))
            return false;
    }
    return true;
}

void DocumentEvents::end()
{
    if (!open_)
        return;
    // Cleared first, so a repeated end() fires nothing.
    open_ = false;
    call([this] {
        if (handlers_.end)
            handlers_.end(sender_);
    });
}

} // namespace quelmor
