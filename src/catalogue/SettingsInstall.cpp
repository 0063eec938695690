// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/SettingsInstall.h"

#include "catalogue/SettingsCheck.h"
#include "core/TerminalText.h"
#include "http/HttpClient.h"
#include "http/HttpTransfer.h"
#include "http/MemorySink.h"
#include "http/UrlParts.h"
#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace quelmor {
namespace {

// The one response whose body is the file asked for: a 203 is another's copy of
// it, a 206 a part, and the rest are no file at all.
constexpr int kHttpOk = 200;

std::string sizeLimitText()
{
    return std::to_string(kMaxSettingsFileSize / 1024) + " KiB";
}

// Anything at the path, a link that leads nowhere included.
bool somethingAt(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

} // namespace

SettingsInstall::SettingsInstall(SettingsInstallRequest request, std::string destination,
                                 ReadSource readSource)
    : request_(std::move(request)), destination_(std::move(destination)),
      readSource_(std::move(readSource))
{}

SettingsInstall::~SettingsInstall() = default;

void SettingsInstall::start(std::function<void(int status)> ended)
{
    ended_ = std::move(ended);
    if (isWebAddress(request_.source)) {
        client_ = std::make_unique<HttpClient>();
        // One byte past the limit tells a file that is too large.
        sink_ = std::make_unique<MemorySink>(kMaxSettingsFileSize + 1, kMaxSettingsFileSize + 1);
        transfer_ = client_->get(request_.source, *sink_, [this] { fetched(); });
        return;
    }
    if (schemeLength(request_.source) > 0 && !somethingAt(request_.source)) {
        problem(request_.source + ": only a file or an http or https address can be installed");
        return end(1);
    }
    // Says why what is there cannot be read: missing, no access, or no
    // regular file (a FIFO, a device, a folder), which is never opened.
    const SourceRead source = readSource_(request_.source, kMaxSettingsFileSize);
    if (source.tooLarge) {
        problem(request_.source + ": larger than the limit of " + sizeLimitText());
        return end(1);
    }
    if (!source.text) {
        problem(request_.source + ": " + source.failure);
        return end(1);
    }
    const std::string& text = *source.text;
    install(text);
}

void SettingsInstall::fetched()
{
    const std::unique_ptr<HttpTransfer> transfer = std::move(transfer_);
    if (const auto& failure = transfer->failure()) {
        problem(request_.source + ": " + failure->text);
        return end(1);
    }
    // Responses that fail no transfer are no settings file either: the page
    // of a 401, say.
    if (transfer->status() != kHttpOk) {
        problem(request_.source + ": " + transfer->statusText());
        return end(1);
    }
    if (sink_->cutShort() || sink_->bytes().size() > kMaxSettingsFileSize) {
        problem(request_.source + ": larger than the limit of " + sizeLimitText());
        return end(1);
    }
    install(sink_->bytes());
}

void SettingsInstall::install(const std::string& text)
{
    const auto problems = settingsFileProblems(text);
    if (!problems.empty()) {
        problem(request_.source + ": not a settings file:");
        for (const std::string& fault : problems)
            problem("  " + fault);
        return end(1);
    }
    // Read as the source is, so that a FIFO there cannot hang the install.
    std::string present;
    const FileRead read =
        readFileInto(destination_, ShareMode::DenyNone, kMaxSettingsFileSize, present);
    if (read.openFailure) {
        problem(destination_ + ": " + read.openFailure->reason);
        return end(1);
    }
    if (read.read && present == text) {
        note(destination_ + " is installed already");
        return end(0);
    }
    if (somethingAt(destination_) && !request_.force) {
        problem(destination_ + " holds other settings; --force replaces them");
        return end(1);
    }
    const std::string folder = parentFolder(destination_);
    if (const auto failure = makeFolders(folder)) {
        problem("cannot make the folder " + folder + ": " + failure->reason);
        return end(1);
    }
    TemporaryFile file(destination_);
    auto failure = file.failure();
    if (!failure)
        failure = file.write(text);
    if (!failure)
        failure = file.close();
    if (!failure)
        failure = file.replaceFinal();
    if (failure) {
        problem("cannot write in " + folder + ": " + failure->reason);
        return end(1);
    }
    note("Installed " + request_.source + " as " + destination_);
    end(0);
}

void SettingsInstall::end(int status)
{
    std::fflush(stdout);
    // Told from the event loop, also when the end comes from start().
    postLater(lifetime_, [this, status] { ended_(status); });
}

void SettingsInstall::problem(const std::string& line)
{
    logLine(line);
    if (told_)
        told_(line, true);
}

void SettingsInstall::note(const std::string& line)
{
    std::printf("%s\n", terminalText(line).c_str());
    if (told_)
        told_(line, false);
}

} // namespace quelmor
