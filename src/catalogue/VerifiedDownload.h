// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "digest/Md5.h"
#include "http/BodySink.h"
#include "platform/Files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quelmor {

// The memory that downloads running at once may fill between them where no
// file can be made: each takes what it receives, keeps what it holds, and
// gives back the rest as it ends.
class MemoryRoom
{
public:
    explicit MemoryRoom(std::uint64_t bytes) : left_(bytes) {}

    std::uint64_t left() const { return left_; }
    // False, taking nothing, when the bytes do not fit.
    bool take(std::uint64_t bytes);
    void giveBack(std::uint64_t bytes) { left_ += bytes; }

private:
    std::uint64_t left_;
};

// Receives a transfer's body into a new file beside its destination,
// digesting the bytes as they are written, and puts it in place only when it
// is the file it should be: the transfer succeeded, every byte reached the
// file, the body kept within its size limit, and the digest text of its bytes
// is the expected one. Anything else is removed again, so an error page, a
// broken transfer or a body without end never takes the place of a good file.
// A body past its limit stops the transfer at once.
class VerifiedDownload : public BodySink
{
public:
    enum class Placement
    {
        Replace,     // the destination is replaced by one rename
        KeepExisting // a file already at the destination stays
    };

    // Where no file can be made beside the destination, a body is received
    // into memory instead, as far as the room (when there is one) takes it: it
    // cannot take its place, but may still be used as it is.
    VerifiedDownload(std::string destination, std::uint64_t sizeLimit,
                     MemoryRoom* memoryRoom = nullptr);
    ~VerifiedDownload() override;
    VerifiedDownload(const VerifiedDownload&) = delete;
    VerifiedDownload& operator=(const VerifiedDownload&) = delete;

    // The first write makes the file beside the destination; where none can
    // be made and there is no room in memory, it stops the transfer.
    bool write(std::string_view body) override;
    void end() override;

    // Puts the received file in place when it is whole and its digest text is
    // `digest`; true when it did, or found a file there to keep. The received
    // file is gone afterwards.
    bool place(bool transferred, std::string_view digest, Placement placement);

    // Why the received file was not put in place, for a person, once place()
    // said so; empty when the transfer alone is to blame or nothing went wrong.
    const std::string& failure() const { return failure_; }
    // No file could be made beside the destination.
    bool couldNotWrite() const { return couldNotWrite_; }
    // The body received into memory, once place() found it whole and its
    // digest text the expected one; none otherwise, and after the first call.
    // Its bytes stay taken from the room.
    std::optional<std::string> takeHeld() { return std::exchange(held_, std::nullopt); }

private:
    bool begin();
    void noteWriteFailure(const FileFailure& failure);
    bool keepInMemory(std::string_view body);
    void dropMemory();

    std::string destination_;
    std::uint64_t sizeLimit_;
    MemoryRoom* memoryRoom_;
    bool begun_ = false;
    std::optional<TemporaryFile> file_;
    // Received in place of a file, while it fits in the room.
    std::optional<std::string> memory_;
    std::optional<std::string> held_;
    Md5 received_;
    std::uint64_t size_ = 0;
    bool whole_ = true;
    bool couldNotWrite_ = false;
    std::string failure_;
};

} // namespace quelmor
