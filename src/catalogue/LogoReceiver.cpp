#include "catalogue/LogoReceiver.h"

#include <unistd.h>

namespace quelmor {

LogoReceiver::LogoReceiver(std::string logoPath)
    : FileSink(logoPath + ".part"), logoPath_(std::move(logoPath))
{}

LogoReceiver::~LogoReceiver()
{
    if (!stored_)
        store(false, {});
}

void LogoReceiver::write(std::string_view bytes)
{
    if (isWriting())
        received_.update(bytes);
    FileSink::write(bytes);
}

void LogoReceiver::store(bool transferred, std::string_view digest)
{
    stored_ = true;
    // Only a file this receiver made is its to remove: another launcher may be
    // receiving the same logo.
    if (!created())
        return;
    end();
    const bool whole = transferred && !fellShort() && digestText(received_.finish()) == digest;
    // link() fails when the logo path is taken, so a logo another launcher
    // stored meanwhile is left as it is.
    if (whole)
        ::link(path().c_str(), logoPath_.c_str());
    ::unlink(path().c_str());
}

} // namespace quelmor
