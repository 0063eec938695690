// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/SystemReason.h"

#include "platform/windows/WideText.h"

#include <cstdio>
#include <windows.h>

namespace quelmor::windows {

std::string systemReason(unsigned long error)
{
    // The reasons a person meets most, in the same words as on Linux, so that
    // a message reads the same in either edition (and Windows' "The process
    // cannot access the file because it is being used by another process"
    // says the first at length).
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "another program is using it";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such file or directory";
    case ERROR_ACCESS_DENIED:
        return "permission denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "no space left on device";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "file exists";
    default:
        break;
    }

    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer) {
        text = utf8Text(std::wstring_view(buffer, length));
        LocalFree(buffer);
    }
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) {
        // Security and certificate codes are written in hexadecimal.
        char number[32];
        std::snprintf(number, sizeof number, error >= 0x80000000UL ? "error 0x%08lx" : "error %lu",
                      error);
        return number;
    }
    // A sentence's capital, but not an abbreviation's ("DNS ...").
    if (text[0] >= 'A' && text[0] <= 'Z' &&
        (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

bool isMissing(unsigned long error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH ||
           error == ERROR_BAD_NET_NAME || error == ERROR_INVALID_DRIVE;
}

FileFailure fileFailure(unsigned long error)
{
    FileFailure failure;
    failure.reason = systemReason(error);
    if (isMissing(error))
        failure.kind = FileFailure::Kind::NotFound;
    else if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
             error == ERROR_LOCK_VIOLATION || error == ERROR_WRITE_PROTECT)
        failure.kind = FileFailure::Kind::NoAccess;
    else if (error == ERROR_DIRECTORY)
        failure.kind = FileFailure::Kind::NotAFile;
    return failure;
}

} // namespace quelmor::windows
