// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the end-to-end test cannot read from X: the texts of the
// visible top-level windows Wine shows and of their child controls, one per
// line, UTF-8, the window's caption first ("window: CAPTION"), then each
// child's text ("  TEXT"), and the client size ("  client: WxH").
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

std::string textOf(HWND window)
{
    // WM_GETTEXT rather than GetWindowText, which reads no other process's
    // controls.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got = SendMessageW(window, WM_GETTEXT, text.size(), LPARAM(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return utf8(text);
}

BOOL CALLBACK printChild(HWND child, LPARAM)
{
    if (IsWindowVisible(child)) {
        const std::string text = textOf(child);
        if (!text.empty())
            std::printf("  %s\n", text.c_str());
    }
    return TRUE;
}

BOOL CALLBACK printWindow(HWND window, LPARAM)
{
    if (!IsWindowVisible(window))
        return TRUE;
    RECT client{};
    GetClientRect(window, &client);
    std::printf("window: %s\n  client: %ldx%ld\n", textOf(window).c_str(),
                client.right - client.left, client.bottom - client.top);
    EnumChildWindows(window, printChild, 0);
    return TRUE;
}

} // namespace

int main()
{
    EnumWindows(printWindow, 0);
    return 0;
}
