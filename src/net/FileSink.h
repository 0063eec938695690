#pragma once

#include "core/FileDescriptor.h"
#include "net/DocumentSink.h"

#include <string>

namespace quelmor {

// Writes the first document of a transfer to a file. The file is created (an
// existing one emptied) when that document's first bytes arrive, so an answer
// without a body leaves the file as it was; later documents of the transfer
// are dropped. Raises CreateError from begin() when the file cannot be made,
// which ends the transfer.
class FileSink : public DocumentSink
{
public:
    explicit FileSink(std::string path);

    void begin() override;
    void write(std::string_view bytes) override;
    void end() override;

    const std::string& path() const { return path_; }
    // The file was made by this sink.
    bool created() const { return created_; }
    // Some bytes did not reach the file (a full disk, for one).
    bool fellShort() const { return fellShort_; }

protected:
    // Whether the document under way goes to the file.
    bool isWriting() const { return file_.isOpen(); }

private:
    std::string path_;
    FileDescriptor file_;
    bool created_ = false;
    bool fellShort_ = false;
};

} // namespace quelmor
