// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a server's response, through the client's own response
// handling: the response reader and the response parser, with the bytes
// arriving in pieces the input chooses and its tail repeated as often as it
// asks, so that framing lines longer than any input libFuzzer makes are
// reached; then, for a response that relocates, the next request as the
// transfer builds it from the Location. Nothing is raised; a failure is one
// of the reader's own kinds and ends the reading; the body's pieces come
// until the taker stops them, none of them empty; a body without chunked
// framing is bytes of the response as sent; a relocation delivers nothing;
// the reader never waits for more holding more unparsed bytes than the
// framing limit; the reason phrase holds no line break; and no Location can
// break the next request's framing.
#include "Require.h"
#include "http/HttpRequest.h"
#include "http/HttpResponseParser.h"
#include "http/ResponseReader.h"
#include "http/UrlParts.h"
#include "http/UrlResolve.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace quelmor;
using quelmor::fuzz::require;

namespace {

// Takes a body's pieces as the transfer's sink does, and stops at the piece
// the input picks (0 for none).
class BodyLog
{
public:
    explicit BodyLog(int stopAt) : stopAt_(stopAt) {}

    bool take(std::string_view piece)
    {
        require(!stopped_, "no piece after the taker stopped");
        require(!piece.empty(), "a piece carries bytes");
        body_.append(piece);
        stopped_ = ++pieces_ == stopAt_;
        return !stopped_;
    }

    const std::string& body() const { return body_; }
    bool begun() const { return pieces_ > 0; }
    bool stopped() const { return stopped_; }

private:
    int stopAt_;
    int pieces_ = 0;
    bool stopped_ = false;
    std::string body_;
};

bool mentionsChunked(std::string_view response)
{
    constexpr std::string_view word = "chunked";
    return std::search(response.begin(), response.end(), word.begin(), word.end(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == b; }) !=
           response.end();
}

// Piece sizes from the input's first byte: the whole response at once, byte by
// byte, or pseudo-random sizes up to a bound the byte also picks. A repeated
// tail goes in pieces of kRepeatedPiece: where the pieces cut matters at the
// input's own bytes, and a read for each byte of a long tail would make that
// one run take about a second.
constexpr std::size_t kRepeatedPiece = 1024;

std::vector<std::size_t> pieceSizes(std::uint8_t how, std::size_t inputSize,
                                    std::size_t responseSize)
{
    if ((how & 3) == 0)
        return {responseSize};
    std::vector<std::size_t> pattern{1};
    if ((how & 3) != 1) {
        const std::size_t bound = std::size_t(2) << ((how >> 2) & 7);
        std::uint32_t state = 0x9e3779b9u * (how | 1u);
        pattern.resize(31);
        for (auto& size : pattern) {
            state = state * 1664525u + 1013904223u;
            size = 1 + (state >> 8) % bound;
        }
    }
    std::vector<std::size_t> sizes;
    std::size_t sent = 0;
    for (std::size_t i = 0; sent < inputSize; ++i) {
        sizes.push_back(std::min(pattern[i % pattern.size()], inputSize - sent));
        sent += sizes.back();
    }
    for (; sent < responseSize; sent += sizes.back())
        sizes.push_back(std::min(kRepeatedPiece, responseSize - sent));
    return sizes;
}

// A few times the framing limit: long enough for a repeated piece to pass it
// however it lines up, short enough to keep each run quick.
constexpr std::size_t kMaxRepeatedResponse = 4 * HttpResponseParser::kFramingLimit;

// The response as the server sends it: the input's bytes, then, when the
// repetition byte asks, copies of their last (low four bits) bytes, 2 to the
// power of its high four bits of them, up to kMaxRepeatedResponse in all.
std::string expandResponse(std::string response, std::uint8_t repetition)
{
    const std::size_t length = std::min<std::size_t>(repetition & 15, response.size());
    if (length == 0)
        return response;
    const std::string piece = response.substr(response.size() - length);
    for (std::size_t copies = std::size_t(1) << (repetition >> 4);
         copies > 0 && response.size() + length <= kMaxRepeatedResponse; --copies)
        response += piece;
    return response;
}

// The addresses a response could have come from, as get() is given them.
constexpr std::string_view kBases[] = {
    "http://127.0.0.1:8080/catalogue/quelmor.md5",
    "127.0.0.1/a/b/c?query#fragment",
    "https://[::1]/logos/",
    "http://user@host.invalid:65535",
};

void checkNextRequest(std::string_view base, const std::string& location)
{
    const std::string next = resolveLocation(base, location);
    const std::string request = requestBytes(splitUrl(next));
    // Five lines, each ended by CR LF, the last one empty: a Location may put
    // its bytes into the path and the Host line, never a line of its own.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < request.size(); ++i) {
        if (request[i] == '\n' || request[i] == '\r') {
            require(request[i] == '\r' && i + 1 < request.size() && request[i + 1] == '\n',
                    "the next request has no line break but CR LF");
            ++lines;
            ++i;
        }
    }
    require(lines == 5 && request.ends_with("\r\n\r\n"), "the next request has its five lines");
    require(request.starts_with("GET /") && request.find(' ', 4) == request.find(" HTTP/1.0\r\n"),
            "the request line is GET, one path and HTTP/1.0");
}

} // namespace

// Input: a byte for the piece sizes, one for the sink's failure and the base
// address, one for the repetition, then the response.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t inputSize = size - 3;
    const std::string response =
        expandResponse(std::string(reinterpret_cast<const char*>(data) + 3, inputSize), data[2]);
    const int stopAt = data[1] & 3;
    const std::string_view base = kBases[(data[1] >> 2) & 3];

    BodyLog log(stopAt);
    ResponseHeader header;
    {
        ResponseReader reader([&log](std::string_view piece) { return log.take(piece); });
        bool ended = false;
        std::size_t at = 0;
        for (const std::size_t piece : pieceSizes(data[0], inputSize, response.size())) {
            ended = reader.feed(std::string_view(response).substr(at, piece));
            at += piece;
            if (ended)
                break;
            // The reader now waits for the rest.
            require(!reader.failure(), "a failure ends the reading");
            require(reader.unparsedBytes() <= HttpResponseParser::kFramingLimit,
                    "the reader never waits holding more unparsed bytes than the framing "
                    "limit");
        }
        // The server closed the connection.
        if (!ended)
            reader.connectionClosed();
        if (const auto& failure = reader.failure())
            require(failure->kind == Failure::Kind::Malformed ||
                        failure->kind == Failure::Kind::Closed,
                    "a response fails only as malformed or cut short");
        require(reader.stopped() == log.stopped(),
                "the reader stops exactly when the taker asked it to");
        header = reader.header();
    }
    if (!mentionsChunked(response))
        require(response.find(log.body()) != std::string::npos,
                "a body without chunks is bytes of the response");
    require(header.reason.find_first_of("\r\n") == std::string::npos,
            "the reason phrase holds no line break");
    if (header.location) {
        require(!log.begun(), "a relocation delivers nothing to the sink");
        checkNextRequest(base, *header.location);
    }
    return 0;
}
