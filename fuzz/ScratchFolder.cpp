// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quelmor::fuzz {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::perror(what.c_str());
    std::abort();
}

// Every run writes its input to a file, so a folder in memory keeps a run
// cheap; a disk's /tmp costs ten times as much per file.
std::filesystem::path scratchParent()
{
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

class Scratch
{
public:
    Scratch()
    {
        std::string pattern = scratchParent() / "quelmor-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        path_ = pattern;
        if (::chdir(path_.c_str()) != 0)
            fail("chdir " + path_);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

private:
    std::string path_;
};

} // namespace

void enterScratchFolder()
{
    static const Scratch scratch;
}

void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        fail("write " + path);
}

} // namespace quelmor::fuzz
