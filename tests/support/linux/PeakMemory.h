// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The process's peak resident memory (VmHWM) from the moment this is made:
// the peak is reset to what is resident now, so one process can measure
// several cases in turn.
class PeakMemory
{
public:
    PeakMemory();

    // MiB at the highest since construction; -1 when the system does not say.
    double mebibytes() const;

    // Whether the system lets the peak be reset (Linux 4.0 and later do).
    bool isMeasuring() const { return reset_; }

private:
    bool reset_ = false;
};

// What the launcher may take at its peak in any hostile case, the sanitizer
// build included.
constexpr double kPeakMemoryLimitMiB = 250;
