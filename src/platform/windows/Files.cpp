// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"

#include "platform/windows/Handle.h"
#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <windows.h>

namespace quelmor {
namespace {

using windows::Handle;

// What a name is not allowed to be on Windows.
FileFailure notUtf8()
{
    return {FileFailure::Kind::NotFound, "the name is not valid UTF-8"};
}

DWORD shareFlags(ShareMode share)
{
    switch (share) {
    case ShareMode::Exclusive:
        return 0;
    case ShareMode::DenyWrite:
        return FILE_SHARE_READ;
    case ShareMode::DenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    }
    return 0;
}

// What is at a path, links followed; opened for no access, which neither a
// share mode nor a device's own behaviour stands in the way of.
enum class Kind
{
    Missing,
    File,
    Folder,
    Other
};

Kind kindAt(const std::wstring& path)
{
    const Handle entry(CreateFileW(path.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!entry.isOpen())
        return Kind::Missing;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(entry.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(entry.get(), &info))
        return Kind::Other;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

// Reads the open file of `size` bytes into `bytes`, up to the limit; false
// when it holds more. A failed read ends the reading as the end does.
bool readUpTo(HANDLE file, std::uint64_t size, std::uint64_t limit, std::string& bytes)
{
    // One read a gigabyte at most: ReadFile counts in 32 bits.
    constexpr std::size_t kMostPerRead = std::size_t(1) << 30;
    bytes.resize(std::size_t(size) + 1);
    std::size_t read = 0;
    for (;;) {
        const DWORD wanted = DWORD(std::min(bytes.size() - read, kMostPerRead));
        DWORD n = 0;
        if (!ReadFile(file, bytes.data() + read, wanted, &n, nullptr) || n == 0)
            break;
        read += n;
        if (read < bytes.size())
            continue;
        // The file grew while it was read; it is still held to the limit.
        if (read > limit)
            return false;
        const std::uint64_t past = limit < UINT64_MAX ? limit + 1 : limit;
        bytes.resize(std::size_t(std::min<std::uint64_t>(bytes.size() * 2, past)));
    }
    bytes.resize(read);
    return true;
}

} // namespace

std::string parentFolder(const std::string& path)
{
    // Either slash separates names; a drive's root keeps its slash, and
    // "C:name" is a name in drive C's current folder.
    const auto slash = path.find_last_of("/\\");
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (slash == std::string::npos)
        return drive ? path.substr(0, 2) : ".";
    if (slash == 0 || (drive && slash == 2))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string::npos)
        return path.substr(slash + 1);
    const bool drive = path.size() >= 2 && path[1] == ':';
    return drive ? path.substr(2) : path;
}

bool fileExists(const std::string& path)
{
    const auto wide = windows::wideText(path);
    return wide && !wide->empty() && kindAt(*wide) == Kind::File;
}

bool pathExists(const std::string& path)
{
    const auto wide = windows::wideText(path);
    return wide && !wide->empty() && kindAt(*wide) != Kind::Missing;
}

bool isAbsolutePath(const std::string& path)
{
    return isAbsoluteWindowsPath(path);
}

FileRead readFileInto(const std::string& path, ShareMode share, std::uint64_t limit,
                      std::string& bytes)
{
    FileRead result;
    const auto wide = windows::wideText(path);
    if (!wide || wide->empty())
        return result;
    const Handle file(CreateFileW(wide->c_str(), GENERIC_READ, shareFlags(share), nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.isOpen()) {
        const DWORD error = GetLastError();
        // A folder is no file, and Windows refuses to open one as one.
        if (windows::isMissing(error) ||
            (error == ERROR_ACCESS_DENIED && kindAt(*wide) == Kind::Folder))
            return result;
        result.openFailure = windows::fileFailure(error);
        return result;
    }
    // A device or a pipe is no file to read whole.
    LARGE_INTEGER size{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return result;
    if (!GetFileSizeEx(file.get(), &size)) {
        result.openFailure = windows::fileFailure(GetLastError());
        return result;
    }
    if (std::uint64_t(size.QuadPart) > limit)
        return result;
    result.read = readUpTo(file.get(), std::uint64_t(size.QuadPart), limit, bytes);
    return result;
}

std::optional<FileFailure> makeFolders(const std::string& path)
{
    const auto wide = windows::wideText(path);
    if (!wide)
        return notUtf8();
    if (wide->empty() || CreateDirectoryW(wide->c_str(), nullptr))
        return std::nullopt;
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
        // A folder above is missing: it is made first, then this one.
        const std::string parent = parentFolder(path);
        if (parent == path || parent == ".")
            return windows::fileFailure(error);
        if (auto failure = makeFolders(parent))
            return failure;
        if (CreateDirectoryW(wide->c_str(), nullptr))
            return std::nullopt;
        error = GetLastError();
    }
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
        // What is there already, or what Windows would not make anew (a
        // drive's root), is fine when it is a folder.
        const Kind there = kindAt(*wide);
        if (there == Kind::Folder)
            return std::nullopt;
        if (there != Kind::Missing)
            return FileFailure{FileFailure::Kind::NotAFile, "not a folder"};
    }
    return windows::fileFailure(error);
}

} // namespace quelmor
