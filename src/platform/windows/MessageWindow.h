// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

// The event loop on Windows is the message queue of the thread that runs the
// program's window. Everything of ours that waits on it (posted work, timers,
// sockets) hears through one hidden message-only window of that thread,
// which no one sees and which gets no broadcasts.
namespace quelmor::windows {

// The window, made by the first call, which must come from the loop's
// thread; the program cannot go on without it.
HWND messageWindow();

// Whether this is the program's main thread, whose loop is the event loop
// unless some other thread made the window first.
bool onMainThread();

// The messages it takes besides WM_TIMER. Each socket watch gets a message
// number of its own from a range, so that a message still queued for a
// socket that has since closed never reaches the next socket given the same
// handle.
constexpr UINT kWorkPostedMessage = WM_APP + 1;
constexpr UINT kFirstSocketMessage = WM_APP + 16;
constexpr UINT kLastSocketMessage = 0xBFFF;

// What the window hands on; each is defined beside what it serves.
void windowMade(HWND window);
void runPostedWork();
void timerExpired(UINT_PTR id);
void socketMessage(UINT message, WPARAM socket, LPARAM event);

} // namespace quelmor::windows
