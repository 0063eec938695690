#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

// What a server sends in place of a document's answer, how many of the
// document's first bytes reach the sink, and whether the answer ends properly
// for all that. A sink that nothing reaches is never created.
struct BrokenAnswer
{
    const char* name;
    std::string (*bytes)(std::string_view document);
    std::size_t (*arrives)(std::string_view document);
    bool endsProperly = false;
    bool serverStalls = false; // the connection stays open after the bytes
};

void PrintTo(const BrokenAnswer& answer, std::ostream* out);

// The server stops in the middle of the body.
std::span<const BrokenAnswer> cutOffAnswers();
// A chunked body with a chunk size that is no size, or more than follows.
std::span<const BrokenAnswer> brokenChunkSizeAnswers();
// A header block of 1 MiB, ended or not.
std::span<const BrokenAnswer> hugeHeaderAnswers();
// A body followed by far more than it declared.
std::span<const BrokenAnswer> oversizedAnswers();
