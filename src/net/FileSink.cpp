#include "net/FileSink.h"

#include "core/Files.h"

namespace quelmor {

FileSink::FileSink(std::string path) : path_(std::move(path)) {}

void FileSink::begin()
{
    if (created_)
        return;
    file_ = createForWriting(path_);
    created_ = true;
}

void FileSink::write(std::string_view bytes)
{
    // A short write is not an error here: whoever reads the file judges it.
    if (file_.isOpen() && writeAll(file_.get(), bytes) != 0)
        fellShort_ = true;
}

void FileSink::end()
{
    file_.close();
}

} // namespace quelmor
