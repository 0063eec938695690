// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// A temporary folder for one test, removed with everything in it afterwards.
class TempDir
{
public:
    std::string path(std::string_view name = {}) const
    {
        const std::string root = dir_.path().toStdString();
        return name.empty() ? root : root + "/" + std::string(name);
    }

    std::string write(std::string_view name, std::string_view bytes) const
    {
        const auto file = path(name);
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

private:
    QTemporaryDir dir_;
};

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}
