// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/StreamDigester.h"

#include "tools/digest/InputFile.h"

namespace quelmor {
namespace {

// Large enough that system calls cost little against the digest, small enough
// that each piece is still in the cache when the digest reads it.
constexpr std::size_t kPieceSize = 256 * 1024;

} // namespace

StreamDigester::StreamDigester()
    : buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kPieceSize))
{}

Md5Digest StreamDigester::digest(const InputFile& file)
{
    Md5 digest;
    while (const std::size_t n = file.read(buffer_.get(), kPieceSize))
        digest.update(buffer_.get(), n);
    return digest.finish();
}

Md5Digest StreamDigester::digest(const std::string& name)
{
    const InputFile file(name);
    return digest(file);
}

} // namespace quelmor
