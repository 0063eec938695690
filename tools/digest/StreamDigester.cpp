#include "StreamDigester.h"

#include "InputFile.h"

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

MD5Digest StreamDigester::digest(const InputFile& file)
{
    // Asks for generous read-ahead; pipes and terminals refuse, which is harmless.
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);

    MD5Context context;
    MD5Init(context);
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer_.get(), kPieceSize);
        if (n > 0)
            MD5Update(context, buffer_.get(), static_cast<std::uint32_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            throw FileError(file.displayName(), errno);
    }
    MD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

MD5Digest StreamDigester::digest(const std::string& name)
{
    const InputFile file(name);
    return digest(file);
}

} // namespace quelmor
