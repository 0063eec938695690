// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/WindowsSurroundings.h"

#include "platform/Files.h"
#include "platform/windows/WideText.h"

#include <cstdlib>
#include <vector>
#include <windows.h>

namespace quelmor::win {
namespace {

std::string variable(const wchar_t* name)
{
    // An unset variable comes back as an empty string, so callers can't tell it from one set to
    // nothing.
    const wchar_t* value = _wgetenv(name);
    return value ? windows::utf8Text(value) : std::string();
}

std::string programFolder()
{
    // Long paths take more than MAX_PATH; the buffer grows until the name fits.
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        // A name that doesn't fit is cut and the buffer's full size returned, so only a smaller
        // length means a whole name. With 260 characters of room, a return of 260 leads to another
        // try with 520.
        if (length < name.size()) {
            std::wstring path(name.data(), length);
            // The separator goes too: C:\Apps\quelmor.exe gives C:\Apps, to which callers add
            // their own backslash.
            return windows::utf8Text(path.substr(0, path.find_last_of(L"\\/")));
        }
        name.resize(name.size() * 2);
    }
}

} // namespace

quelmor::Surroundings surroundingsOfThisProcess()
{
    quelmor::Surroundings surroundings;
    surroundings.convention = quelmor::Surroundings::Convention::Windows;
    surroundings.programFolder = programFolder();
    surroundings.appData = variable(L"APPDATA");
    surroundings.localAppData = variable(L"LOCALAPPDATA");
    return surroundings;
}

bool userMayWriteIn(const std::string& folder)
{
    const auto wide = windows::wideText(folder + "\\.quelmor-write-check.tmp");
    if (!wide)
        return false;
    // Made new and gone with its handle: nothing of anyone else's is touched.
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // CREATE_NEW refuses a name that is already there. That one error still counts as a folder the
    // user may write in; every other one counts as no.
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

CatalogueLocations locateThisCatalogue()
{
    return locateCatalogue(surroundingsOfThisProcess(), userMayWriteIn);
}

SourceRead readSettingsSource(const std::string& path, std::uint64_t limit)
{
    SourceRead source;
    std::string bytes;
    const FileRead read = readFileInto(path, ShareMode::DenyWrite, limit, bytes);
    // Three outcomes are told apart in order: the open was refused, with its reason; the bytes
    // were read; or neither, which the attributes below sort out.
    if (read.openFailure) {
        source.failure = read.openFailure->reason;
        return source;
    }
    if (read.read) {
        source.text = std::move(bytes);
        return source;
    }
    // Nothing read and nothing refused: a file too large, or no file at all.
    const auto wide = windows::wideText(path);
    // A path that can't be turned into wide text is treated like one that doesn't exist. The
    // folder test must come before fileExists, so that a folder gets its own message.
    const DWORD attributes = wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        source.failure = "no such file or directory";
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        source.failure = "it is a folder";
    else if (fileExists(path))
        source.tooLarge = true;
    else
        source.failure = "it is not a regular file";
    return source;
}

std::string temporaryFolder()
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    // On success the length leaves out the closing zero. A larger value is the room needed, with
    // no path to use, so the current folder stands in. It keeps its trailing separator because
    // callers append a name directly.
    if (length == 0 || length > MAX_PATH)
        return ".\\";
    return windows::utf8Text(std::wstring_view(path, length));
}

} // namespace quelmor::win
