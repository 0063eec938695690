// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace quelmor {

// What a check prints besides its exit status.
struct CheckOutput
{
    bool quiet = false;  // no "NAME: OK" lines
    bool status = false; // nothing on standard output and no closing warnings
    // A listed file that does not exist gets no verdict and is no failure; a
    // list in which no file matched fails all the same, as md5sum's does.
    bool ignoreMissing = false;
};

// Checks every file named in each list against its digest text, printing
// "NAME: OK", "NAME: FAILED" or "NAME: FAILED open or read", and after each
// list md5sum's closing warnings on standard error ("WARNING: 2 computed
// digests did NOT match"). Returns the exit status: 1 when any file failed,
// any line was malformed or any list could not be read.
int checkLists(const std::vector<std::string>& lists, CheckOutput output);

} // namespace quelmor
