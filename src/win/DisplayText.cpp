// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/DisplayText.h"

#include "platform/windows/WideText.h"

#include <windows.h>

namespace quelmor::win {
namespace {

constexpr UINT kWindows1252 = 1252;

} // namespace

std::wstring displayText(std::string_view bytes)
{
    // A NUL byte ends the text, as it ends a line of the catalogue.
    bytes = bytes.substr(0, bytes.find('\0'));
    if (auto wide = windows::wideText(bytes))
        return std::move(*wide);
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX / 2));
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    const int made = MultiByteToWideChar(kWindows1252, 0, bytes.data(), size, text.data(), size);
    text.resize(static_cast<std::size_t>(std::max(made, 0)));
    return text;
}

} // namespace quelmor::win
