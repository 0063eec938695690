// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quelmor {

class DocumentSink;

// Hands one response's body to the transfer's sink: one begin at the first
// body bytes, every piece, and one end. A sink's exception stops here: it
// marks the document failed, and a failed begin is never followed by an end.
class DocumentEvents
{
public:
    explicit DocumentEvents(DocumentSink& sink) : sink_(sink) {}
    DocumentEvents(const DocumentEvents&) = delete;
    DocumentEvents& operator=(const DocumentEvents&) = delete;

    // Hands on a piece of the body; false when the transfer must end because
    // the sink raised.
    bool deliver(std::string_view piece);

    // Ends the document, if one was begun and its begin did not raise.
    void end();

    bool sinkFailed() const { return sinkFailed_; }

private:
    template <typename Call> bool call(Call&& sinkCall);

    DocumentSink& sink_;
    bool begun_ = false;
    bool open_ = false;
    bool sinkFailed_ = false;
};

} // namespace quelmor
