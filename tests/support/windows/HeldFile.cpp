// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/HeldFile.h"

#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

// Held as another program holds a file on Windows: open, with the share mode
// it lets others have.
struct HeldFile::State
{
    // Stays open as long as the object lives; not open when the path or the open failed.
    quelmor::windows::Handle file;
};

HeldFile::HeldFile(const std::string& path, quelmor::ShareMode share)
    : state_(std::make_unique<State>())
{
    const auto name = quelmor::windows::wideText(path);
    if (!name)
        return;
    DWORD access = GENERIC_READ;
    DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    switch (share) {
    case quelmor::ShareMode::Exclusive:
        access = GENERIC_READ | GENERIC_WRITE;
        // No sharing at all: other opens fail while this one lasts, and this one fails if the file
        // is already open elsewhere.
        sharing = 0;
        break;
    case quelmor::ShareMode::DenyWrite:
        // Others may read, but neither write nor delete.
        sharing = FILE_SHARE_READ;
        break;
    case quelmor::ShareMode::DenyNone:
        break;
    }
    // A missing file is not created; isHeld() then tells that nothing is held.
    state_->file = quelmor::windows::Handle(CreateFileW(
        name->c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HeldFile::~HeldFile() = default;

bool HeldFile::isHeld() const
{
    return state_->file.isOpen();
}

bool shareModesBindEveryOpen()
{
    return true;
}
