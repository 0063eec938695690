// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/Folder.h"

#include "digest/Md5.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns a folder tree into a map from relative name to bytes, so that a test can compare two
// states of a disk with one ==. contentsOf() walks the tree and reads files through bytesOf(), and
// PrintTo() is what GoogleTest calls to print such a map.
std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void PrintTo(const FolderContents& contents, std::ostream* out)
{
    *out << "{";
    for (const auto& [name, bytes] : contents.entries) {
        *out << "\n  " << name;
        if (name.back() != '/')
            *out << ": " << bytes.size() << " bytes, digest text " << quelmor::digestTextOf(bytes);
    }
    *out << (contents.entries.empty() ? "}" : "\n}");
}

FolderContents contentsOf(const std::string& folder)
{
    namespace fs = std::filesystem;
    FolderContents contents;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        // Links are tested first because is_directory() follows them: a link to a folder would
        // otherwise be recorded as a folder.
        if (entry.is_symlink())
            contents[name + " ->"] = fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name + "/"] = {};
        else
            contents[name] = bytesOf(entry.path());
    }
    return contents;
}
