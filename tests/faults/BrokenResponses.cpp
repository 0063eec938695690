// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/BrokenResponses.h"

#include "faults/Fixture.h"

#include <sstream>

namespace {

// Builds the byte strings of misbehaving HTTP responses and groups them in four constant tables,
// handed out as spans. Each row pairs a function that makes the bytes from a document with one
// that tells how much of it should arrive, so the two must change together. The small helpers
// above the tables build headers, chunks and halves of the document, and the rows join them
// without captures, since the fields are plain function pointers.
std::string declaring(std::size_t length)
{
    return responseHeader("Content-Length: " + std::to_string(length) + "\r\n");
}

std::string chunked()
{
    return responseHeader("Transfer-Encoding: chunked\r\n");
}

std::string hex(std::size_t n)
{
    std::ostringstream text;
    text << std::hex << n;
    return text.str();
}

std::string chunk(std::string_view data)
{
    // The size line counts only the data, not the line ends. Empty data would give "0\r\n\r\n",
    // which ends a chunked body, so rows that send a half as a chunk need a document of at least
    // two bytes.
    return hex(data.size()) + "\r\n" + std::string(data) + "\r\n";
}

std::string firstHalf(std::string_view document)
{
    return std::string(document.substr(0, document.size() / 2));
}

std::string secondHalf(std::string_view document)
{
    // Starts where firstHalf stops, so the two always join to the whole: 5 bytes split into 2 and
    // 3.
    return std::string(document.substr(document.size() / 2));
}

constexpr std::size_t kMiB = 1024 * 1024;

// 1 MiB of header lines, each a valid field.
std::string headerLines()
{
    std::string lines;
    // The size is checked before each line is added, so the result reaches 1 MiB and passes it by
    // less than one line.
    for (int i = 0; lines.size() < kMiB; ++i)
        lines += "X-Filler-" + std::to_string(i) + ": " + std::string(48, 'a') + "\r\n";
    return lines;
}

// What follows the declared body: first a whole response of its own, which a
// transfer that read on would take for the next one, then 1 MiB of filler.
std::string overflow()
{
    return "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nfake!" + std::string(kMiB, 'x');
}

std::size_t nothing(std::string_view)
{
    return 0;
}
std::size_t half(std::string_view document)
{
    // Rounds down just as firstHalf does; otherwise odd sizes would be off by one.
    return document.size() / 2;
}
std::size_t whole(std::string_view document)
{
    return document.size();
}

// No row sets endsProperly, not even the one where the whole document arrives: its closing
// zero-size chunk is never sent.
const BrokenResponse kCutOff[] = {
    {"HalfOfTheDeclaredLength",
     [](std::string_view d) { return declaring(d.size()) + firstHalf(d); }, half},
    {"InsideAChunk",
     [](std::string_view d) { return chunked() + hex(d.size()) + "\r\n" + firstHalf(d); }, half},
    {"BeforeTheLastChunk", [](std::string_view d) { return chunked() + chunk(d); }, whole},
    {"AfterTheHeader", [](std::string_view d) { return declaring(d.size()); }, nothing},
};

const BrokenResponse kBrokenChunkSize[] = {
    {"FirstSizeNotHex",
     [](std::string_view d) { return chunked() + "zz\r\n" + std::string(d) + "\r\n0\r\n\r\n"; },
     nothing},
    {"FirstSizeNegative",
     [](std::string_view d) { return chunked() + "-" + chunk(d) + "0\r\n\r\n"; }, nothing},
    {"FirstSizeBeyond64Bits",
     [](std::string_view d) {
         // Seventeen hex digits, 2^65 - 1: one that wraps at 64 bits would read it as 2^64 - 1.
         return chunked() + "1" + std::string(16, 'f') + "\r\n" + std::string(d) + "\r\n0\r\n\r\n";
     },
     nothing},
    {"SecondSizeNotHex",
     [](std::string_view d) {
         return chunked() + chunk(firstHalf(d)) + "zz\r\n" + secondHalf(d) + "\r\n0\r\n\r\n";
     },
     half},
    {"SecondSizeBeyondWhatFollows",
     [](std::string_view d) {
         // The size is valid hex, 2^63 - 1, so the data after it still counts. Of 10 bytes, 5 come
         // in the first chunk and 2 in the second, hence 7 arrive.
         return chunked() + chunk(firstHalf(d)) + "7fffffffffffffff\r\n" + firstHalf(secondHalf(d));
     },
     [](std::string_view d) { return d.size() / 2 + (d.size() - d.size() / 2) / 2; }},
};

const BrokenResponse kHugeHeader[] = {
    {"ManyLines",
     [](std::string_view d) {
         return responseHeader(headerLines() + "Content-Length: " + std::to_string(d.size()) +
                               "\r\n") +
                std::string(d);
     },
     nothing},
    {"OneLine",
     [](std::string_view d) {
         return responseHeader("X-Filler: " + std::string(kMiB, 'a') +
                               "\r\nContent-Length: " + std::to_string(d.size()) + "\r\n") +
                std::string(d);
     },
     nothing},
    {"NeverEnding", [](std::string_view) { return "HTTP/1.0 200 OK\r\n" + headerLines(); }, nothing,
     false, true},
};

// The declared end comes before the surplus, so these rows end properly with the whole document.
const BrokenResponse kOversized[] = {
    {"DeclaredLength",
     [](std::string_view d) { return declaring(d.size()) + std::string(d) + overflow(); }, whole,
     true},
    {"DeclaredLengthOnAKeptConnection",
     [](std::string_view d) {
         return responseHeader("Connection: keep-alive\r\nContent-Length: " +
                               std::to_string(d.size()) + "\r\n") +
                std::string(d) + overflow();
     },
     whole, true},
    {"AfterTheLastChunk",
     [](std::string_view d) { return chunked() + chunk(d) + "0\r\n\r\n" + overflow(); }, whole,
     true},
};

} // namespace

void PrintTo(const BrokenResponse& response, std::ostream* out)
{
    *out << response.name;
}

std::span<const BrokenResponse> cutOffResponses()
{
    // The span views a constant array of static lifetime, so callers may keep it.
    return kCutOff;
}

std::span<const BrokenResponse> brokenChunkSizeResponses()
{
    return kBrokenChunkSize;
}

std::span<const BrokenResponse> hugeHeaderResponses()
{
    return kHugeHeader;
}

std::span<const BrokenResponse> oversizedResponses()
{
    return kOversized;
}
