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

} // namespace

VerifiedDownload::VerifiedDownload(std::string destination, std::uint64_t sizeLimit)
    : destination_(std::move(destination)), sizeLimit_(sizeLimit)
{}

void VerifiedDownload::begin()
{
    file_.emplace(destination_);
    if (file_->error() != 0) {
        file_.reset();
        throw CreateError(destination_);
    }
}

void VerifiedDownload::write(std::string_view bytes)
{
    if (!file_ || !whole_)
        return;
    if (bytes.size() > sizeLimit_ - size_) {
        whole_ = false;
        throw TooLong(destination_);
    }
    size_ += bytes.size();
    received_.update(bytes);
    // A short write (a full disk) is no error of the transfer's; the file
    // just is not whole.
    if (writeAll(file_->fd(), bytes) != 0)
        whole_ = false;
}

void VerifiedDownload::end()
{
    if (file_ && file_->close() != 0)
        whole_ = false;
}

bool VerifiedDownload::place(bool transferred, std::string_view digest, Placement placement)
{
    if (!file_)
        return false;
    end();
    const bool matches = transferred && whole_ && digestText(received_.finish()) == digest;
    bool placed = false;
    if (matches)
        placed =
            (placement == Placement::Replace ? file_->replaceFinal() : file_->publishFinal()) == 0;
    file_.reset();
    return placed;
}

} // namespace quelmor
