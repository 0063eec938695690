// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/MessageWindow.h"

#include <cstdio>
#include <cstdlib>

namespace quelmor::windows {
namespace {

// noexcept: an exception cannot pass through the system's code that calls a
// window procedure, so one that reaches here ends the program at once, as
// one thrown from a Qt event handler does.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    if (message == kWorkPostedMessage) {
        runPostedWork();
        return 0;
    }
    if (message == WM_TIMER) {
        timerExpired(wParam);
        return 0;
    }
    if (message >= kFirstSocketMessage && message <= kLastSocketMessage) {
        socketMessage(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeWindow()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"QuelmorEventLoop";
    if (!RegisterClassExW(&windowClass)) {
        std::fprintf(stderr, "quelmor: the event loop's window class cannot be made (error %lu)\n",
                     GetLastError());
        std::abort();
    }
    // Wine's CreateWindowExW was seen to fail now and then on a loaded
    // machine without a reason (error 0), once in some thousands of starts:
    // a failure is tried again a few times before the program gives up.
    constexpr int kMostTries = 3;
    constexpr DWORD kPauseMs = 20;
    HWND window = nullptr;
    for (int tries = 1; !window && tries <= kMostTries; ++tries) {
        if (tries > 1)
            Sleep(kPauseMs);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, instance, nullptr);
    }
    if (!window) {
        std::fprintf(stderr, "quelmor: the event loop's window cannot be made (error %lu)\n",
                     GetLastError());
        std::abort();
    }
    return window;
}

// Set before main(), on the main thread.
const DWORD mainThread = GetCurrentThreadId();

} // namespace

HWND messageWindow()
{
    static const HWND window = [] {
        const HWND made = makeWindow();
        windowMade(made);
        return made;
    }();
    return window;
}

bool onMainThread()
{
    return GetCurrentThreadId() == mainThread;
}

} // namespace quelmor::windows
