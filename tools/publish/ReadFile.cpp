/*
 * Reads a file into memory in pieces until read reports its end, and hands failures back as an
 * error number instead of raising them.
 */
#include "ReadFile.h"

#include "Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {
FileContents readWholeFile(const std::string& path)
{
    FileContents contents;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        contents.error = errno;
        return contents;
    }
    struct stat status
    {};
    if (::fstat(file.get(), &status) != 0) {
        contents.error = errno;
        return contents;
    }
    // A folder can be opened read-only without an error, so its type is asked for.
    if (S_ISDIR(status.st_mode)) {
        contents.error = EISDIR;
        return contents;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal came before any byte was read; nothing is lost by reading again.
            if (errno == EINTR)
                continue;
            contents.error = errno;
            // Drops the pieces already read, so an error never comes with partial contents.
            contents.bytes.clear();
            break;
        }
        contents.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

} // namespace quelmor
