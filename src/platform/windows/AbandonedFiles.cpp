// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"
#include "platform/windows/Handle.h"
#include "platform/windows/WideText.h"

#include <windows.h>

namespace quelmor {
namespace {

using windows::Handle;

// The listing's handle, closed with FindClose.
class Listing
{
public:
    explicit Listing(const std::wstring& pattern)
        : handle_(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry_, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH))
    {}
    ~Listing()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            FindClose(handle_);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    // The current entry, or none when the listing has ended.
    const WIN32_FIND_DATAW* entry() const
    {
        return handle_ != INVALID_HANDLE_VALUE ? &entry_ : nullptr;
    }
    void next()
    {
        if (!FindNextFileW(handle_, &entry_)) {
            FindClose(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

private:
    WIN32_FIND_DATAW entry_{};
    HANDLE handle_;
};

// Removes the regular file at the path unless someone holds it: opened for
// deletion shared with no one, which fails while any other handle to it is
// open (a running program's TemporaryFile holds one), and removed through
// that handle, so only the file that was checked goes.
bool removeUnlessHeld(const std::wstring& path)
{
    const Handle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.isOpen())
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    FILE_DISPOSITION_INFO gone{TRUE};
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &gone, sizeof gone) != 0;
}

} // namespace

int removeAbandonedTemporaryFiles(const std::string& folder, const FinalNameTest& ours)
{
    auto wideFolder = windows::wideText(folder);
    if (!wideFolder || wideFolder->empty())
        return 0;
    if (wideFolder->back() != L'\\' && wideFolder->back() != L'/')
        *wideFolder += L'\\';
    int removed = 0;
    for (Listing listing(*wideFolder + L'*'); const auto* entry = listing.entry(); listing.next()) {
        // Links and folders of such names are left alone.
        if (entry->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::string name = windows::utf8Text(entry->cFileName);
        const auto finalName = temporaryFileFinalName(name);
        if (!finalName || !ours(*finalName))
            continue;
        if (removeUnlessHeld(*wideFolder + entry->cFileName))
            ++removed;
    }
    return removed;
}

} // namespace quelmor
