// SPDX-License-Identifier: GPL-3.0-or-later
// Files read through Win32 handles, named in UTF-16.
#include "tools/digest/InputFile.h"

#include "platform/windows/Handle.h"
#include "platform/windows/SystemReason.h"
#include "platform/windows/WideText.h"

#include <limits>
#include <windows.h>

namespace quelmor {

struct InputFile::Source
{
    windows::Handle owned; // none for standard input, which stays open
    HANDLE handle = nullptr;
};

namespace {

// The system's reason as md5sum words it after a name, with a capital.
FileError fileError(const std::string& name, DWORD error)
{
    std::string reason = windows::systemReason(error);
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    return FileError(name, reason, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
}

} // namespace

InputFile::InputFile(const std::string& name) : name_(name), source_(std::make_unique<Source>())
{
    if (isStandardInput(name_)) {
        source_->handle = GetStdHandle(STD_INPUT_HANDLE);
        return;
    }
    // A name that no valid UTF-16 name stands for (a list's line of other
    // bytes) names no file Windows can have.
    const auto wide = windows::wideText(name_);
    if (!wide)
        throw fileError(name_, ERROR_INVALID_NAME);
    // Others may go on writing, renaming or removing the file meanwhile, as
    // on Linux. A folder is opened too (only with backup semantics), so that
    // it is told as a folder rather than as access denied.
    source_->owned = windows::Handle(CreateFileW(
        wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!source_->owned.isOpen())
        throw fileError(name_, GetLastError());
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(source_->owned.get(), &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw FileError(name_, "Is a directory", false);
    source_->handle = source_->owned.get();
}

InputFile::~InputFile() = default;

std::size_t InputFile::read(void* buffer, std::size_t size) const
{
    const DWORD wanted = size > std::numeric_limits<DWORD>::max()
                             ? std::numeric_limits<DWORD>::max()
                             : static_cast<DWORD>(size);
    DWORD got = 0;
    if (ReadFile(source_->handle, buffer, wanted, &got, nullptr))
        return got;
    const DWORD error = GetLastError();
    // A pipe whose writer closed it has come to its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;
    throw fileError(displayName(), error);
}

} // namespace quelmor
