// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HeldFile.h"

#include "platform/linux/FileDescriptor.h"

#include <fcntl.h>
#include <sys/file.h>

// Held as every part of the system holds a file on Linux: open, with the
// advisory lock that stands for the share mode.
struct HeldFile::State
{
    quelmor::FileDescriptor file;
    bool held = false;
};

HeldFile::HeldFile(const std::string& path, quelmor::ShareMode share)
    : state_(std::make_unique<State>())
{
    state_->file = quelmor::FileDescriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!state_->file.isOpen())
        return;
    switch (share) {
    case quelmor::ShareMode::Exclusive:
        state_->held = ::flock(state_->file.get(), LOCK_EX | LOCK_NB) == 0;
        break;
    case quelmor::ShareMode::DenyWrite:
        state_->held = ::flock(state_->file.get(), LOCK_SH | LOCK_NB) == 0;
        break;
    case quelmor::ShareMode::DenyNone:
        state_->held = true;
        break;
    }
}

HeldFile::~HeldFile() = default;

bool HeldFile::isHeld() const
{
    return state_->held;
}

bool shareModesBindEveryOpen()
{
    return false;
}
