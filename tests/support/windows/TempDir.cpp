// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include "platform/windows/WideText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <windows.h>

using quelmor::windows::utf8Text;
using quelmor::windows::wideText;

namespace {

// Goes through UTF-16, since a path built from a narrow string would be read in the system's code
// page. Text that wideText cannot convert throws here.
std::filesystem::path fsPath(const std::string& utf8)
{
    return std::filesystem::path(wideText(utf8).value());
}

} // namespace

TempDir::TempDir()
{
    wchar_t base[MAX_PATH + 1];
    // The length leaves out the terminator on success, while a buffer too small gives the size
    // needed. The path ends in a backslash, so the name can follow directly.
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("no temporary folder");
    std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate =
            std::wstring(base, length) + L"quelmor-test-" + std::to_wstring(random());
        // Fails when the name is already there, so two test programs never share a folder: the
        // next number is tried.
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            root_ = utf8Text(candidate);
            // C:\Temp\quelmor-test-7 becomes C:/Temp/quelmor-test-7, so that path() can join names
            // with a slash.
            std::ranges::replace(root_, '\\', '/');
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir()
{
    // With an error code, a file still held open leaves the folder behind instead of throwing from
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(fsPath(root_), ignored);
}

std::string TempDir::path(std::string_view name) const
{
    return name.empty() ? root_ : root_ + "/" + std::string(name);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const
{
    const std::string file = path(name);
    // Binary keeps \n from becoming \r\n. The stream is a temporary, closed by the end of the
    // statement, so a caller can read the file at once.
    std::ofstream(fsPath(file), std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fsPath(folder)))
        names.push_back(utf8Text(entry.path().filename().wstring()));
    // The iterator promises no order. This one is by bytes, so "B" comes before "a".
    std::ranges::sort(names);
    return names;
}

std::string fileContents(const std::string& path)
{
    std::ifstream file(fsPath(path), std::ios::binary);
    // A file that cannot be opened reads as empty, just as one without bytes does.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool makeSymbolicLink(const std::string& target, const std::string& link)
{
    // Windows 10 lets a user without the privilege make one in developer mode.
    constexpr DWORD kUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const auto wideTarget = wideText(target);
    const auto wideLink = wideText(link);
    // Wine says it made one, and makes none: only a link that is there counts.
    return wideTarget && wideLink &&
           CreateSymbolicLinkW(wideLink->c_str(), wideTarget->c_str(), kUnprivileged) &&
           GetFileAttributesW(wideLink->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isSymbolicLink(const std::string& path)
{
    const auto wide = wideText(path);
    const DWORD attributes = wide ? GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
    // INVALID_FILE_ATTRIBUTES has every bit set, so a missing path would pass the mask alone.
    // Other reparse points, such as junctions, count too.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool namesIgnoreCase(const std::string& folder)
{
    const std::string probe = folder + "/.case-probe";
    std::ofstream(fsPath(probe)).put('x');
    // The probe is found under its upper-case name only where case is ignored; elsewhere the read
    // gives an empty string.
    const bool blind = fileContents(folder + "/.CASE-PROBE") == "x";
    std::error_code ignored;
    std::filesystem::remove(fsPath(probe), ignored);
    return blind;
}
