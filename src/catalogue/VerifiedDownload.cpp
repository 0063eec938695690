// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/VerifiedDownload.h"

#include "core/Error.h"
#include "core/Files.h"

namespace quelmor {
namespace {

// Ends the transfer of a document that passed its size limit.
class TooLong : public Error
{
public:
    explicit TooLong(const std::string& destination)
        : Error("The document for " + destination + " is larger than its limit")
    {}
};

// Ends the transfer of a document that no longer fits in the memory it is
// received into.
class NoRoom : public Error
{
public:
    explicit NoRoom(const std::string& destination)
        : Error("The document for " + destination + " does not fit in memory")
    {}
};

std::string mebibytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

VerifiedDownload::VerifiedDownload(std::string destination, std::uint64_t sizeLimit,
                                   std::uint64_t memoryRoom)
    : destination_(std::move(destination)), sizeLimit_(sizeLimit), memoryRoom_(memoryRoom)
{}

void VerifiedDownload::begin()
{
    file_.emplace(destination_);
    if (const int error = file_->error(); error != 0) {
        file_.reset();
        couldNotWrite_ = true;
        problem_ = "cannot write in " + parentFolder(destination_) + ": " + systemReason(error);
        if (memoryRoom_ > 0) {
            memory_.emplace();
            return;
        }
        throw CreateError(destination_, systemReason(error));
    }
}

void VerifiedDownload::write(std::string_view bytes)
{
    if ((!file_ && !memory_) || !whole_)
        return;
    if (bytes.size() > sizeLimit_ - size_) {
        whole_ = false;
        problem_ = "larger than the limit of " + mebibytes(sizeLimit_);
        throw TooLong(destination_);
    }
    size_ += bytes.size();
    received_.update(bytes);
    if (memory_)
        return keepInMemory(bytes);
    // A short write (a full disk) is no error of the transfer's; the file
    // just is not whole.
    if (const int error = writeAll(file_->fd(), bytes); error != 0)
        noteWriteError(parentFolder(destination_), error);
}

void VerifiedDownload::end()
{
    if (!file_)
        return;
    if (const int error = file_->close(); error != 0)
        noteWriteError(parentFolder(destination_), error);
}

void VerifiedDownload::keepInMemory(std::string_view bytes)
{
    if (bytes.size() > memoryRoom_ - memory_->size()) {
        // What does not fit could not be used: it is read no further.
        whole_ = false;
        memory_.reset();
        throw NoRoom(destination_);
    }
    memory_->append(bytes);
}

void VerifiedDownload::noteWriteError(const std::string& folder, int error)
{
    if (whole_)
        problem_ = "cannot write in " + folder + ": " + systemReason(error);
    whole_ = false;
}

bool VerifiedDownload::place(bool transferred, std::string_view digest, Placement placement)
{
    if (memory_) {
        if (transferred && whole_ && digestText(received_.finish()) == digest)
            held_ = std::move(*memory_);
        memory_.reset();
        return false;
    }
    if (!file_) {
        // An empty document never began a file.
        const std::string nothing = digestText(received_.finish());
        if (transferred && problem_.empty() && nothing != digest)
            problem_ = "the digest text did not match: server " + std::string(digest) + ", local " +
                       nothing;
        return false;
    }
    end();
    const std::string got = digestText(received_.finish());
    const bool matches = transferred && whole_ && got == digest;
    if (transferred && whole_ && !matches)
        problem_ =
            "the digest text did not match: server " + std::string(digest) + ", local " + got;
    bool placed = false;
    if (matches) {
        const int error =
            placement == Placement::Replace ? file_->replaceFinal() : file_->publishFinal();
        placed = error == 0;
        if (!placed)
            problem_ = "cannot write " + destination_ + ": " + systemReason(error);
    }
    file_.reset();
    return placed;
}

} // namespace quelmor
