// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

// Makes a uniquely named folder that lives as long as its object, with helpers to fill and inspect
// it. Creation throws on a real error, while the destructor swallows errors, since it may run
// while a test is already failing.
TempDir::TempDir()
{
    // Shared by the whole process, so successive folders draw different numbers.
    static std::mt19937_64 salt{std::random_device{}()};
    const fs::path base = fs::temp_directory_path();
    // A name no one else has: the folder is made only where there was none.
    for (;;) {
        const fs::path candidate = base / ("quelmor-test-" + std::to_string(salt()));
        // False means the name is taken, so another is drawn.
        if (fs::create_directory(candidate)) {
            root_ = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may leave what it cannot remove itself open to everyone.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

std::string TempDir::path(std::string_view name) const
{
    return name.empty() ? root_ : root_ + "/" + std::string(name);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const
{
    const auto file = path(name);
    // Replaces an existing file; a subfolder in the name must already exist. The temporary stream
    // closes at the end of this statement, so the bytes are written out before the path is
    // returned.
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare with a fixed list.
    std::ranges::sort(names);
    return names;
}

std::string fileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool makeSymbolicLink(const std::string& target, const std::string& link)
{
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
}

bool isSymbolicLink(const std::string& path)
{
    std::error_code ignored;
    // Looks at the link itself, so a link whose target is gone still counts.
    return fs::is_symlink(path, ignored);
}

bool namesIgnoreCase(const std::string& folder)
{
    const std::string probe = folder + "/.case-probe";
    std::ofstream(probe).put('x');
    // The byte written under the lower-case name is found under the upper-case one only where case
    // is ignored.
    const bool blind = fileContents(folder + "/.CASE-PROBE") == "x";
    std::remove(probe.c_str());
    return blind;
}
