// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/WideText.h"

#include <climits>
#include <windows.h>

namespace quelmor::windows {

// Converts between UTF-8 and UTF-16 by calling the system twice, first without a buffer to learn
// the size, then to fill a string of exactly that size.
std::optional<std::wstring> wideText(std::string_view utf8)
{
    // The system call fails on a length of zero, so empty text is answered before it.
    if (utf8.empty())
        return std::wstring();
    if (utf8.find('\0') != std::string_view::npos || utf8.size() > std::size_t(INT_MAX))
        return std::nullopt;
    const int length = int(utf8.size());
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    // Malformed UTF-8 ends here: MB_ERR_INVALID_CHARS makes the sizing call return 0.
    if (size <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string utf8Text(std::wstring_view wide)
{
    // Text too long for an int length gives an empty string, as does failure below.
    if (wide.empty() || wide.size() > std::size_t(INT_MAX))
        return {};
    const int length = int(wide.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

} // namespace quelmor::windows
