// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

// The opens of the files in a folder, by any process or thread, from the
// watch's making on (inotify's IN_OPEN): what a program reads, seen from
// outside its code.
class FileOpens
{
public:
    explicit FileOpens(const std::string& folder);
    ~FileOpens();
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // The opens of each file so far, by name; the folder's own left out.
    const std::map<std::string, int>& counts();
    int of(const std::string& name)
    {
        const auto found = counts().find(name);
        return found == counts_.end() ? 0 : found->second;
    }

private:
    int fd_ = -1;
    std::map<std::string, int> counts_;
};
