#include "Md5.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {
namespace {

// A read-only mapping of a whole file, undone in reverse order of what was made.
class MappedFile
{
public:
    explicit MappedFile(const std::string& path)
    {
        // Others may read and write the file meanwhile; O_NONBLOCK keeps a FIFO
        // from hanging the open.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st
        {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
            return;
        size_ = static_cast<std::size_t>(st.st_size);
        void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (view == MAP_FAILED) {
            size_ = 0;
            return;
        }
        view_ = view;
        ::madvise(view_, size_, MADV_SEQUENTIAL);
    }
    ~MappedFile()
    {
        if (view_)
            ::munmap(view_, size_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(view_); }
    std::size_t size() const { return view_ ? size_ : 0; }

private:
    int fd_ = -1;
    void* view_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

MD5Digest MD5File(const std::string& fileName)
{
    MD5Context context;
    MD5Init(context);
    {
        const MappedFile file(fileName);
        // A file of 4 GiB or more is fed in pieces, so the digest covers all of it.
        constexpr std::size_t kPiece = 0xffffffc0u;
        const std::uint8_t* p = file.data();
        for (std::size_t left = file.size(); left > 0;) {
            const std::size_t n = left < kPiece ? left : kPiece;
            MD5Update(context, p, static_cast<std::uint32_t>(n));
            p += n;
            left -= n;
        }
    }
    MD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

} // namespace quelmor
