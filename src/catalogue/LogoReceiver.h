#pragma once

#include "digest/Md5.h"
#include "net/FileSink.h"

#include <string>

namespace quelmor {

// Receives a logo into a file beside its place in the cache, digesting the
// bytes as they are written, and gives it the logo's name only when it is the
// logo: an error page or a broken transfer must not stay in the cache, where a
// present file is never fetched again.
class LogoReceiver : public FileSink
{
public:
    explicit LogoReceiver(std::string logoPath);
    ~LogoReceiver() override;
    LogoReceiver(const LogoReceiver&) = delete;
    LogoReceiver& operator=(const LogoReceiver&) = delete;

    void write(std::string_view bytes) override;

    // Puts the received file in place when the transfer succeeded, every byte
    // reached the file and their digest text is `digest`; never replaces a
    // file already there. The received file is removed in every case.
    void store(bool transferred, std::string_view digest);

private:
    std::string logoPath_;
    Md5 received_;
    bool stored_ = false;
};

} // namespace quelmor
