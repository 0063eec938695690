// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/PeakMemory.h"

#include <fstream>
#include <string>

PeakMemory::PeakMemory()
{
    // "5" resets the peak resident size to the current one (proc(5), clear_refs).
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    reset_ = clear.good();
}

double PeakMemory::mebibytes() const
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return -1;
}
