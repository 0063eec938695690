// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Ends (SIGKILL) every process whose command line names the folder: the
// stand-in players a test ran from it, one still playing or still being
// ended when the test is over included.
void killProcessesRunFrom(const std::string& folder);
