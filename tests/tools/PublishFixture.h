// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quelmor-publish run in a folder of its own, with two logos at hand.
#include "support/TempDir.h"
#include "support/linux/JpegSamples.h"
#include "tools/ToolRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// Every file and folder under a folder, hidden ones included, with the files'
// bytes; links are shown as where they lead, not followed.
inline std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    if (!std::filesystem::exists(folder))
        return entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto name = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] =
                "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
        else if (entry.is_directory())
            entries[name] = "<folder>";
        else if (entry.is_regular_file())
            entries[name] = readFile(entry.path().string());
        else
            entries[name] = "<special>";
    }
    return entries;
}

class PublishFixture : public ::testing::Test
{
protected:
    ToolRun run(const std::vector<std::string>& arguments) const
    {
        return runTool({.program = QUELMOR_PUBLISH_TOOL,
                        .arguments = arguments,
                        .workingDirectory = dir.path()});
    }
    // The tool in the test's folder unless the launch says otherwise.
    ToolRun launch(ToolLaunch what) const
    {
        if (what.program.empty())
            what.program = QUELMOR_PUBLISH_TOOL;
        if (what.workingDirectory.empty())
            what.workingDirectory = dir.path();
        return runTool(what);
    }

    std::string out(const std::string& name) const { return readFile(dir.path("out/" + name)); }

    TempDir dir;
    const std::string red = jpegsamples::solid(192, 64, Qt::red);
    const std::string blue = jpegsamples::solid(192, 64, Qt::blue);
};
