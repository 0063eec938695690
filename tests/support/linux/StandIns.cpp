// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/StandIns.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

void killProcessesRunFrom(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line;
        try {
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            // The process ended while its command line was read (ESRCH,
            // which the stream throws): there is nothing left to end.
            continue;
        }
        if (line.find(folder) != std::string::npos)
            ::kill(std::stoi(name), SIGKILL);
    }
}
