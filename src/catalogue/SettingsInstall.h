// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quelmor {

class HttpClient;
class HttpTransfer;
class MemorySink;

// What `quelmor --install-settings SOURCE [--force]` asks for.
struct SettingsInstallRequest
{
    std::string source; // a file's path, or an http or https address
    bool force = false; // replace a different settings file already in place
};

// What reading a source file came to: its bytes, or why there are none, in
// the system's words ("no such file or directory", "it is a folder"). A
// source larger than the limit is no settings file: `text` is then none and
// `tooLarge` set.
struct SourceRead
{
    std::optional<std::string> text;
    std::string failure;
    bool tooLarge = false;
};

// Reads a source file as each platform can without waiting on it: only a
// regular file, of at most `limit` bytes.
using ReadSource = std::function<SourceRead(const std::string& path, std::uint64_t limit)>;

// Installs a publisher's settings file as this user's own, so that the
// launcher finds the catalogue from wherever it is started. The source is read,
// or fetched with the launcher's own client and limits, checked to be a
// settings file, and written in one rename. Nothing is written when anything
// is wrong; what went wrong goes to the standard error, and every line
// written is told as well, for a window to show.
class SettingsInstall
{
public:
    SettingsInstall(SettingsInstallRequest request, std::string destination, ReadSource readSource);
    ~SettingsInstall();
    SettingsInstall(const SettingsInstall&) = delete;
    SettingsInstall& operator=(const SettingsInstall&) = delete;

    // `ended` follows with the exit status, always from the event loop: 0 when
    // the settings are in place, 1 when they are not.
    void start(std::function<void(int status)> ended);

    // Each line as it is written: to the standard error for a problem, with
    // the program's name before it, else to the standard output.
    using Told = std::function<void(const std::string& line, bool problem)>;
    void setTold(Told told) { told_ = std::move(told); }

private:
    void fetched();
    void install(const std::string& text);
    void end(int status);
    void problem(const std::string& line);
    void note(const std::string& line);

    SettingsInstallRequest request_;
    std::string destination_;
    ReadSource readSource_;
    std::function<void(int status)> ended_;
    Told told_;
    std::unique_ptr<HttpClient> client_;
    std::unique_ptr<MemorySink> sink_;
    std::unique_ptr<HttpTransfer> transfer_;
    Lifetime lifetime_;
};

} // namespace quelmor
