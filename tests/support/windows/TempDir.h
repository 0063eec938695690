// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A temporary folder for one test, removed with everything in it afterwards.
// Paths are UTF-8, with forward slashes after the system's temporary folder.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(std::string_view name = {}) const;
    // Writes a file of these bytes; its path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::string root_;
};

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> namesIn(const std::string& folder);

// The bytes of a file, read without the code under test; empty when none.
std::string contentsOf(const std::string& path);
