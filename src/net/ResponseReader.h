// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/ResponseHeader.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

class HttpResponseParser;

// Reads one response from the bytes of a connection, as they arrive in pieces
// of any size: the status line and header, then the body without its framing,
// handed to the body sink piece by piece. It touches no socket, so anything
// that has bytes can drive it.
class ResponseReader
{
public:
    // Takes a piece of the body; returns false to stop the reading.
    using BodySink = std::function<bool(std::string_view)>;

    explicit ResponseReader(BodySink sink);
    ~ResponseReader();
    ResponseReader(const ResponseReader&) = delete;
    ResponseReader& operator=(const ResponseReader&) = delete;

    // Takes the bytes that arrived; true once the response is over. A
    // response without a body, and a relocation (a response with a Location)
    // whatever it carries, is over with its header; one whose body sink asked
    // to stop is over there. Raises HttpError for a malformed response.
    bool feed(std::string_view bytes);

    // The connection ended. True when that ends the response; false when
    // nothing of a response had come. Raises HttpError for a response cut
    // short.
    bool finish();

    const ResponseHeader& header() const { return header_; }
    // The sink asked to stop.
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
    bool over_ = false;
    bool endedCleanly_ = false;
};

} // namespace quelmor
