// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "http/Failure.h"
#include "http/ResponseHeader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

class HttpResponseParser;

// Reads one response from the bytes of a connection, as they arrive in pieces
// of any size: the status line and header, then the body without its framing,
// handed on piece by piece. It touches no socket, so anything that has bytes
// can drive it.
class ResponseReader
{
public:
    // Takes a piece of the body; returns false to stop the reading.
    using TakeBody = std::function<bool(std::string_view body)>;

    explicit ResponseReader(TakeBody takeBody);
    ~ResponseReader();
    ResponseReader(const ResponseReader&) = delete;
    ResponseReader& operator=(const ResponseReader&) = delete;

    // Takes the bytes that arrived; true once the response has ended: a
    // response without a body, and a relocation (a response with a Location)
    // whatever it carries, ends with its header; one whose body's taker asked
    // to stop ends there; a malformed one ends with a failure.
    bool feed(std::string_view bytes);

    // The connection closed. True when that ends the response, with a
    // failure when it cut the response short; false when nothing of a
    // response had come.
    bool connectionClosed();

    // Why the response failed: "malformed response: ...", or "connection
    // closed before the response was complete".
    const std::optional<Failure>& failure() const { return failure_; }
    const ResponseHeader& header() const { return header_; }
    // The body's taker asked to stop.
    bool stopped() const;
    // The response came to its proper end, so the connection may serve another request.
    bool endedCleanly() const { return endedCleanly_; }
    // Bytes came after the response's end.
    bool hasSurplus() const { return !pending_.empty(); }
    // Bytes taken and not parsed yet; while the reader waits for more, never
    // past the parser's framing limit.
    std::size_t unparsedBytes() const { return pending_.size(); }

private:
    bool parsePending();
    bool takeHeader();
    bool headerEndsResponse();
    bool readCountedBody();
    bool fail(Failure::Kind kind, const std::string& text);

    ResponseHeader header_;
    std::unique_ptr<HttpResponseParser> parser_;
    // What arrived and the parser has not taken yet: the header block until
    // it is whole, framing the parser holds back, bytes past the response's end.
    std::string pending_;
    std::size_t headerScanned_ = 0;
    bool headerTaken_ = false;
    bool headerChecked_ = false;
    // What is left of a body the parser takes no body for, read here by its
    // declared length.
    std::optional<std::uint64_t> countedLeft_;
    bool ended_ = false;
    bool endedCleanly_ = false;
    std::optional<Failure> failure_;
};

} // namespace quelmor
