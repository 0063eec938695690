// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/TemporaryFile.h"
#include "digest/Md5.h"
#include "net/DocumentSink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// Receives a transfer's document into a new file beside its destination,
// digesting the bytes as they are written, and puts it in place only when it
// is the file it should be: the transfer succeeded, every byte reached the
// file, the document kept within its size limit, and the digest text of its
// bytes is the expected one. Anything else is removed again, so an error page,
// a broken transfer or a document without end never takes the place of a
// good file. A document past its limit ends the transfer at once.
class VerifiedDownload : public DocumentSink
{
public:
    enum class Placement
    {
        Replace,     // the destination is replaced by one rename
        KeepExisting // a file already at the destination stays
    };

    VerifiedDownload(std::string destination, std::uint64_t sizeLimit);

    // Raises CreateError naming the destination when no file can be made
    // beside it, which drops the transfer.
    void begin() override;
    void write(std::string_view bytes) override;
    void end() override;

    // Puts the received file in place when it is whole and its digest text is
    // `digest`; true when it did, or found a file there to keep. The received
    // file is gone afterwards.
    bool place(bool transferred, std::string_view digest, Placement placement);

    // Why the received file was not put in place, for a person, once place()
    // said so; empty when the transfer alone is to blame or nothing went wrong.
    const std::string& problem() const { return problem_; }
    // No file could be made beside the destination.
    bool couldNotWrite() const { return couldNotWrite_; }

private:
    void noteWriteError(const std::string& path, int error);

    std::string destination_;
    std::uint64_t sizeLimit_;
    std::optional<TemporaryFile> file_;
    Md5 received_;
    std::uint64_t size_ = 0;
    bool whole_ = true;
    bool couldNotWrite_ = false;
    std::string problem_;
};

} // namespace quelmor
