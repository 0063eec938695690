// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

// What a server sends in place of a document's response, how many of the
// document's first bytes reach the sink, and whether the response ends properly
// for all that. A sink that nothing reaches is never created.
struct BrokenResponse
{
    const char* name;
    std::string (*bytes)(std::string_view document);
    std::size_t (*arrives)(std::string_view document);
    bool endsProperly = false;
    bool serverStalls = false; // the connection stays open after the bytes
};

void PrintTo(const BrokenResponse& response, std::ostream* out);

// The server stops in the middle of the body.
std::span<const BrokenResponse> cutOffResponses();
// A chunked body with a chunk size that is no size, or more than follows.
std::span<const BrokenResponse> brokenChunkSizeResponses();
// A header block of 1 MiB, ended or not.
std::span<const BrokenResponse> hugeHeaderResponses();
// A body followed by far more than it declared.
std::span<const BrokenResponse> oversizedResponses();
