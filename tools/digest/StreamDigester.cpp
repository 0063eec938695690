// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/StreamDigester.h"

#include "tools/digest/InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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
    // Asks for generous read-ahead; pipes and terminals refuse, which is harmless.
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Md5 digest;
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer_.get(), kPieceSize);
        if (n > 0)
            digest.update(buffer_.get(), static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            throw FileError(file.displayName(), errno);
    }
    return digest.finish();
}

Md5Digest StreamDigester::digest(const std::string& name)
{
    const InputFile file(name);
    return digest(file);
}

} // namespace quelmor
