// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/Taskbar.h"

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

namespace quelmor::win {

TaskbarProgress::TaskbarProgress(HWND window) : window_(window)
{
    void* made = nullptr;
    // COM must already be running on this thread, which wWinMain sees to before it makes a window.
    // If the object can't be had, taskbar_ stays null and the other methods return at once.
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, &made))) {
        taskbar_ = static_cast<ITaskbarList3*>(made);
        // The list takes no other call before HrInit succeeds. One that fails is released here,
        // because the destructor skips a null pointer.
        if (FAILED(taskbar_->HrInit())) {
            taskbar_->Release();
            taskbar_ = nullptr;
        }
    }
}

TaskbarProgress::~TaskbarProgress()
{
    if (!taskbar_)
        return;
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    taskbar_->Release();
}

void TaskbarProgress::setProgress(std::int64_t done, std::int64_t total)
{
    if (!taskbar_)
        return;
    // So 3 of 12 fills a quarter of the button, while 12 of 12, or a total of 0, clears it.
    if (total <= 0 || done >= total) {
        taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
        return;
    }
    taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(done),
                               static_cast<ULONGLONG>(total));
}

} // namespace quelmor::win
