#pragma once

#include <string_view>

namespace quelmor {

class DocumentSink;
class TransferWait;

// Hands one answer's body to the transfer's sink: one begin at the first body
// bytes, every piece, and one end. A sink's exception stops here: it marks the
// document failed, and a failed begin is never followed by an end. Once the
// client is gone the sink is not called again.
class DocumentEvents
{
public:
    DocumentEvents(DocumentSink& sink, const TransferWait& wait);
    DocumentEvents(const DocumentEvents&) = delete;
    DocumentEvents& operator=(const DocumentEvents&) = delete;

    // Hands on a piece of the body; false when the transfer must end because
    // the sink raised or the client is gone.
    bool deliver(std::string_view piece);

    // Ends the document, if one was begun and its begin did not raise.
    void end();

    bool sinkFailed() const { return sinkFailed_; }

private:
    template <typename Call> bool call(Call&& sinkCall);

    DocumentSink& sink_;
    const TransferWait& wait_;
    bool begun_ = false;
    bool open_ = false;
    bool sinkFailed_ = false;
};

} // namespace quelmor
