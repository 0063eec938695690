// The digest fed in pieces of arbitrary sizes must equal the digest of the
// whole text in one call, and of the same bytes read from a file; the context
// is zeroed by MD5Final and the digest text is 32 lowercase hex digits.
#include "Md5.h"
#include "Require.h"
#include "ScratchFolder.h"

#include <algorithm>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

using namespace quelmor;
using quelmor::fuzz::require;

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

    MD5Context context;
    MD5Init(context);
    std::size_t fed = 0;
    for (std::size_t i = 0; fed < text.size(); ++i) {
        std::uint32_t piece = pieces[i % pieces.size()];
        if (i >= 64 * pieces.size())
            piece = static_cast<std::uint32_t>(text.size() - fed);
        piece = static_cast<std::uint32_t>(std::min<std::size_t>(piece, text.size() - fed));
        MD5Update(context, text.data() + fed, piece);
        fed += piece;
    }
    MD5Digest pieced;
    MD5Final(context, pieced);

    const MD5Digest whole = MD5String(text);
    require(MD5Match(pieced, whole), "the digest in pieces equals the digest in one call");
    const auto* contextBytes = reinterpret_cast<const unsigned char*>(&context);
    for (std::size_t i = 0; i < sizeof context; ++i)
        require(contextBytes[i] == 0, "MD5Final leaves the context zeroed");

    quelmor::fuzz::writeFile("text.bin", text);
    require(MD5Match(MD5File("text.bin"), whole), "the file's digest equals the text's");

    const std::string printed = MD5Exec(text);
    require(printed == MD5Print(whole), "MD5Exec prints the text's digest");
    require(printed.size() == 32 &&
                printed.find_first_not_of("0123456789abcdef") == std::string::npos,
            "a digest text is 32 lowercase hex digits");
    return 0;
}
