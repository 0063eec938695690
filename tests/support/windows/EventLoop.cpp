// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/EventLoop.h"

#include "platform/windows/MessageWindow.h"

#include <algorithm>
#include <windows.h>

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    // This thread runs the loop: the platform's window is its own.
    quelmor::windows::messageWindow();
    const auto deadline = Clock::now() + patience;
    // The thread's messages, as the program's own loop takes them. A wait
    // ends with the next message, or after a few milliseconds for what comes
    // without one (a server thread's progress).
    constexpr std::chrono::milliseconds kLongestWait{5};
    while (!done()) {
        const auto now = Clock::now();
        if (now >= deadline)
            return done();
        const auto wait = std::min<Clock::duration>(deadline - now, kLongestWait);
        MsgWaitForMultipleObjectsEx(
            0, nullptr, DWORD(std::chrono::ceil<std::chrono::milliseconds>(wait).count()),
            QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (Clock::now() < deadline && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (done())
                return true;
        }
    }
    return true;
}

void runEventsFor(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    runEventsUntil([&] { return std::chrono::steady_clock::now() >= end; },
                   time + std::chrono::seconds(1));
}
