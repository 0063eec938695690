// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>
#include <windows.h>

namespace quelmor::windows {

// A kernel object's handle, closed when it goes. The calls that make one say
// "none" in two ways (INVALID_HANDLE_VALUE from CreateFileW, NULL from most
// others); both are taken for none.
class Handle
{
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool isOpen() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

    // Closes it now: true, or false with the system's error for GetLastError().
    bool close()
    {
        if (!isOpen())
            return true;
        return CloseHandle(std::exchange(handle_, nullptr)) != 0;
    }

private:
    HANDLE handle_ = nullptr;
};

} // namespace quelmor::windows
