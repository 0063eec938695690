// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/VerifiedDownload.h"

namespace quelmor {
namespace {

std::string mebibytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

bool MemoryRoom::take(std::uint64_t bytes)
{
    if (bytes > left_)
        return false;
    left_ -= bytes;
    return true;
}

VerifiedDownload::VerifiedDownload(std::string destination, std::uint64_t sizeLimit,
                                   MemoryRoom* memoryRoom)
    : destination_(std::move(destination)), sizeLimit_(sizeLimit), memoryRoom_(memoryRoom)
{}

VerifiedDownload::~VerifiedDownload()
{
    dropMemory();
}

void VerifiedDownload::dropMemory()
{
    if (memory_)
        memoryRoom_->giveBack(memory_->size());
    memory_.reset();
}

// Makes the file the body goes to, or the memory that stands in for it;
// false when there is neither.
bool VerifiedDownload::begin()
{
    file_.emplace(destination_);
    if (const auto failure = file_->failure()) {
        file_.reset();
        couldNotWrite_ = true;
        failure_ = "cannot write in " + parentFolder(destination_) + ": " + failure->reason;
        if (!memoryRoom_)
            return false;
        memory_.emplace();
    }
    return true;
}

bool VerifiedDownload::write(std::string_view body)
{
    if (!std::exchange(begun_, true) && !begin())
        return false;
    // A body that can no longer be whole is read to its end all the same.
    if ((!file_ && !memory_) || !whole_)
        return true;
    if (body.size() > sizeLimit_ - size_) {
        whole_ = false;
        failure_ = "larger than the limit of " + mebibytes(sizeLimit_);
        return false;
    }
    size_ += body.size();
    received_.update(body);
    if (memory_)
        return keepInMemory(body);
    // A short write (a full disk) fails no transfer; the file just is not
    // whole.
    if (const auto failure = file_->write(body))
        noteWriteFailure(*failure);
    return true;
}

void VerifiedDownload::end()
{
    if (!file_)
        return;
    if (const auto failure = file_->close())
        noteWriteFailure(*failure);
}

// What does not fit could not be used: it is read no further.
bool VerifiedDownload::keepInMemory(std::string_view body)
{
    if (!memoryRoom_->take(body.size())) {
        whole_ = false;
        dropMemory();
        return false;
    }
    memory_->append(body);
    return true;
}

void VerifiedDownload::noteWriteFailure(const FileFailure& failure)
{
    if (whole_)
        failure_ = "cannot write in " + parentFolder(destination_) + ": " + failure.reason;
    whole_ = false;
}

bool VerifiedDownload::place(bool transferred, std::string_view digest, Placement placement)
{
    if (memory_) {
        if (transferred && whole_ && digestText(received_.finish()) == digest) {
            held_ = std::move(*memory_);
            memory_.reset();
        }
        dropMemory();
        return false;
    }
    if (!file_) {
        // An empty body never began a file.
        const std::string nothing = digestText(received_.finish());
        if (transferred && failure_.empty() && nothing != digest)
            failure_ = "the digest text did not match: server " + std::string(digest) + ", local " +
                       nothing;
        return false;
    }
    end();
    const std::string got = digestText(received_.finish());
    const bool matches = transferred && whole_ && got == digest;
    if (transferred && whole_ && !matches)
        failure_ =
            "the digest text did not match: server " + std::string(digest) + ", local " + got;
    bool placed = false;
    if (matches) {
        const auto failure =
            placement == Placement::Replace ? file_->replaceFinal() : file_->publishFinal();
        placed = !failure;
        if (failure)
            failure_ = "cannot write " + destination_ + ": " + failure->reason;
    }
    file_.reset();
    return placed;
}

} // namespace quelmor
