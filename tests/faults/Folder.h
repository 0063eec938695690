// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <map>
#include <ostream>
#include <string>

// Everything under a folder: each file by its path relative to the folder,
// with its bytes; each folder by its path and a final "/", with no bytes; each
// symbolic link by its path and " ->", with its target.
struct FolderContents
{
    FolderContents() = default;
    FolderContents(std::initializer_list<std::pair<const std::string, std::string>> list)
        : entries(list)
    {}
    std::string& operator[](const std::string& name) { return entries[name]; }
    bool operator==(const FolderContents&) const = default;

    std::map<std::string, std::string> entries;
};
// Names, sizes and digest texts: logos are too long to read byte by byte.
void PrintTo(const FolderContents& contents, std::ostream* out);

// A missing folder, or a file in its place, has no contents.
FolderContents contentsOf(const std::string& folder);
