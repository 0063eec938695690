// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"
#include "platform/windows/Handle.h"
#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <windows.h>

namespace quelmor {
namespace {

using windows::Handle;

// Beside the final name, so the rename that puts it in place stays within
// one folder and so one volume.
std::string temporaryName(const std::string& finalPath, std::uint32_t salt)
{
    const auto slash = finalPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(salt));
    return finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart) + suffix;
}

std::uint32_t randomSalt()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator();
}

// A name taken by someone else's file (or a link put there) is tried again
// with another salt, this many times.
constexpr int kNameAttempts = 100;

// A program that has the final file open, even briefly to read it, keeps
// Windows from replacing it (ERROR_ACCESS_DENIED), and so do virus scanners
// and indexers, which open new files the moment they appear. The rename is
// tried again for as long as such a look takes on a busy machine, and no
// longer: a file that stays open is reported, having cost a quarter second.
constexpr std::chrono::milliseconds kReplacePatience{250};

FileFailure noFile()
{
    return {FileFailure::Kind::NotFound, "the temporary file is gone"};
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

struct TemporaryFile::State
{
    std::string finalPath;
    std::wstring wideFinalPath;
    // Empty once the file has gone or has been moved into place.
    std::wstring path;
    Handle file;
    std::optional<FileFailure> failure;

    std::optional<FileFailure> missing() const { return failure ? *failure : noFile(); }

    // Removes the file unless it was moved into place; the open handle
    // removes exactly the file it made, not one that took its name since.
    void remove()
    {
        if (path.empty())
            return;
        FILE_DISPOSITION_INFO gone{TRUE};
        if (!file.isOpen() ||
            !SetFileInformationByHandle(file.get(), FileDispositionInfo, &gone, sizeof gone)) {
            file.close();
            DeleteFileW(path.c_str());
        }
        file.close();
        path.clear();
    }
};

TemporaryFile::TemporaryFile(std::string finalPath) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.finalPath = std::move(finalPath);
    const auto wideFinal = windows::wideText(s.finalPath);
    if (!wideFinal || wideFinal->empty()) {
        s.failure = FileFailure{FileFailure::Kind::NotFound, "the name is not valid UTF-8"};
        return;
    }
    s.wideFinalPath = *wideFinal;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const auto name = windows::wideText(temporaryName(s.finalPath, randomSalt()));
        // CREATE_NEW: never an existing file, nor through a link of that
        // name. Shared for deletion, so it can be renamed while held, and for
        // reading, as Linux lets a reader that takes no lock read it; never
        // for writing, so no one else can open it exclusively while it is
        // held: what tells it from a dead program's leftover.
        Handle file(CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.isOpen()) {
            s.path = *name;
            s.file = std::move(file);
            return;
        }
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    s.failure = windows::fileFailure(error);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : state_(std::move(other.state_)) {}

TemporaryFile::~TemporaryFile()
{
    if (state_)
        state_->remove();
}

const std::optional<FileFailure>& TemporaryFile::failure() const
{
    static const std::optional<FileFailure> kMovedAway = noFile();
    return state_ ? state_->failure : kMovedAway;
}

const std::string& TemporaryFile::finalPath() const
{
    static const std::string kNone;
    return state_ ? state_->finalPath : kNone;
}

std::optional<FileFailure> TemporaryFile::write(std::string_view bytes)
{
    if (!state_ || !state_->file.isOpen())
        return state_ ? state_->missing() : noFile();
    // WriteFile counts in 32 bits.
    constexpr std::size_t kMostPerWrite = std::size_t(1) << 30;
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD size = DWORD(std::min(bytes.size(), kMostPerWrite));
        if (!WriteFile(state_->file.get(), bytes.data(), size, &written, nullptr))
            return windows::fileFailure(GetLastError());
        if (written == 0)
            return windows::fileFailure(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

std::optional<FileFailure> TemporaryFile::close()
{
    if (!state_ || !state_->file.isOpen())
        return std::nullopt;
    if (!state_->file.close())
        return windows::fileFailure(GetLastError());
    return std::nullopt;
}

std::optional<FileFailure> TemporaryFile::replaceFinal()
{
    if (!state_ || state_->path.empty())
        return state_ ? state_->missing() : noFile();
    State& s = *state_;
    const auto giveUp = std::chrono::steady_clock::now() + kReplacePatience;
    for (;;) {
        if (MoveFileExW(s.path.c_str(), s.wideFinalPath.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            s.path.clear();
            // Held no longer: it is the final file now, for anyone to read.
            s.file.close();
            return std::nullopt;
        }
        const DWORD error = GetLastError();
        if (isFolder(s.wideFinalPath))
            return FileFailure{FileFailure::Kind::NotAFile, "a folder is in its place"};
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            std::chrono::steady_clock::now() >= giveUp)
            return windows::fileFailure(error);
        Sleep(1);
    }
}

std::optional<FileFailure> TemporaryFile::publishFinal()
{
    if (!state_ || state_->path.empty())
        return state_ ? state_->missing() : noFile();
    State& s = *state_;
    // A rename that may not replace does at once what a hard link and the
    // removal of the temporary name do on Linux: the name is taken or it is
    // not. It needs no hard links, which not every file system has.
    std::optional<FileFailure> result;
    if (MoveFileExW(s.path.c_str(), s.wideFinalPath.c_str(), MOVEFILE_WRITE_THROUGH)) {
        s.path.clear();
    } else if (const DWORD error = GetLastError();
               error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
        result = windows::fileFailure(error);
    }
    s.remove();
    s.file.close();
    return result;
}

} // namespace quelmor
