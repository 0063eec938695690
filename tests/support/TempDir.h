// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A temporary folder for one test, removed with everything in it afterwards.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(std::string_view name = {}) const;

    // Writes the bytes into a file of the folder; its path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string root_;
};

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> namesIn(const std::string& folder);

// A file's whole contents; empty when it cannot be read.
std::string fileContents(const std::string& path);

// Makes a symbolic link at `link` to `target`; false where the system does not
// let this user make one.
bool makeSymbolicLink(const std::string& target, const std::string& link);
// Whether a symbolic link (not what it leads to) is at the path.
bool isSymbolicLink(const std::string& path);

// Whether the folder's file system takes names that differ only in letter
// case for one name (Windows' and macOS's do).
bool namesIgnoreCase(const std::string& folder);
