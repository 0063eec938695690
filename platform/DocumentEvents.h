#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quelmor {

class THttpCli;
class TransferWait;

// The client's three document events, as they stood when Get began.
struct DocumentHandlers
{
    std::function<void(THttpCli&)> begin;
    std::function<void(THttpCli&, const char*, std::int32_t)> data;
    std::function<void(THttpCli&)> end;
};

// Fires the document events of one answer: one begin at the first body bytes,
// data for every piece, and one end. A handler's exception stops here: it
// marks the document failed, and a failed begin is never followed by an end.
// Once the client is gone no handler is called again.
class DocumentEvents
{
public:
    DocumentEvents(THttpCli& sender, const DocumentHandlers& handlers, const TransferWait& wait);
    ~DocumentEvents();
    DocumentEvents(const DocumentEvents&) = delete;
    DocumentEvents& operator=(const DocumentEvents&) = delete;

    // Hands on a piece of the body; false when the transfer must end because
    // a handler raised or the client is gone.
    bool deliver(std::string_view piece);

    // Ends the document, if one was begun and its begin handler did not raise.
    void end();

    bool handlerFailed() const { return handlerFailed_; }

private:
    template <typename Call> bool call(Call&& handlerCall);

    THttpCli& sender_;
    const DocumentHandlers& handlers_;
    const TransferWait& wait_;
    bool begun_ = false;
    bool open_ = false;
    bool handlerFailed_ = false;
};

} // namespace quelmor
