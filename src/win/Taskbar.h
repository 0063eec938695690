// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <windows.h>

struct ITaskbarList3;

namespace quelmor::win {

// The window's button on the task bar, filling as missing logos arrive:
// what the launcher entry's progress is on Linux desktops. Where the shell
// has no task bar (a server core, or Wine without one), it shows nothing.
class TaskbarProgress
{
public:
    explicit TaskbarProgress(HWND window);
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // `done` of `total`; the button shows no progress once done reaches total.
    void setProgress(std::int64_t done, std::int64_t total);

private:
    HWND window_;
    ITaskbarList3* taskbar_ = nullptr;
};

} // namespace quelmor::win
