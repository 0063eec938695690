// SPDX-License-Identifier: GPL-3.0-or-later
// The digest fed in pieces of arbitrary sizes must equal the digest of the
// whole text in one call, and a file of the same bytes must be accepted,
// contents and all, by its own digest text and by no other; finishing wipes
// the running state, and the digest text is 32 lowercase hex digits that
// spell the digest's bytes, high four bits first.
#include "Require.h"
#include "ScratchFolder.h"
#include "digest/FileCheck.h"
#include "digest/Md5.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelmor;
using quelmor::fuzz::require;

namespace {

Md5Digest digestInPieces(const std::string& text, const std::vector<std::uint32_t>& pieces,
                         Md5& context)
{
    std::size_t fed = 0;
    for (std::size_t i = 0; fed < text.size(); ++i) {
        std::size_t piece = pieces[i % pieces.size()];
        if (i >= 64 * pieces.size())
            piece = text.size() - fed;
        piece = std::min(piece, text.size() - fed);
        // Both ways of feeding, so neither can drift from the other.
        if (i % 2 == 0)
            context.update(text.data() + fed, piece);
        else
            context.update(std::string_view(text).substr(fed, piece));
        fed += piece;
    }
    return context.finish();
}

int hexValue(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

void checkDigestText(const std::string& printed, const Md5Digest& digest)
{
    require(printed.size() == 32 &&
                printed.find_first_not_of("0123456789abcdef") == std::string::npos,
            "a digest text is 32 lowercase hex digits");
    for (std::size_t i = 0; i < digest.size(); ++i)
        require(hexValue(printed[2 * i]) * 16 + hexValue(printed[2 * i + 1]) == digest[i],
                "each byte is two hex digits, the high four bits first");
}

void checkFile(const std::string& text, const std::string& printed)
{
    quelmor::fuzz::writeFile("text.bin", text);
    const std::optional<std::string> read = readVerifiedFile("text.bin", printed, text.size());
    require(read.has_value(), "a file matches the digest text of its bytes");
    require(*read == text, "a matching file gives back exactly its bytes");

    if (!text.empty())
        require(!readVerifiedFile("text.bin", printed, text.size() - 1),
                "a file larger than its limit is never taken");
    require(!readVerifiedFile("text.bin", digestTextOf(text + '\0'), text.size()),
            "a file does not match the digest text of other bytes");
    std::string upper = printed;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    if (upper != printed)
        require(!readVerifiedFile("text.bin", upper, text.size()),
                "an uppercase digest text never matches");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quelmor::fuzz::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    // Piece sizes come from the end of the input, the text is the rest; sizes
    // around the 64-byte block and 0 matter most.
    std::vector<std::uint32_t> pieces(provider.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (auto& piece : pieces)
        piece = provider.ConsumeIntegralInRange<std::uint32_t>(0, 200);
    const std::string text = provider.ConsumeRemainingBytesAsString();

    Md5 context;
    const Md5Digest pieced = digestInPieces(text, pieces, context);
    const Md5Digest whole = md5(text);
    require(pieced == whole, "the digest in pieces equals the digest in one call");
    // What is left of the running state would be a copy of the digested data.
    const auto* contextBytes = reinterpret_cast<const unsigned char*>(&context);
    for (std::size_t i = 0; i < sizeof context; ++i)
        require(contextBytes[i] == 0, "finishing leaves the running state zeroed");

    const std::string printed = digestTextOf(text);
    require(printed == digestText(whole), "digestTextOf gives the text of the text's digest");
    checkDigestText(printed, whole);
    checkFile(text, printed);
    return 0;
}
