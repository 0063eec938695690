// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/SettingsInstall.h"

#include <optional>

namespace quelmor {

// What the command line asks for.
struct CommandLineAnswer
{
    // The program ends at once with this status: an option that only prints
    // something (--help, --version) was answered, or the command line was
    // refused with a usage line on the standard error.
    std::optional<int> exitStatus;
    // A settings file to install, without a window.
    std::optional<SettingsInstallRequest> install;
};

// Reads the command line. Qt's own options (-platform, -style and the like)
// are left to the application.
CommandLineAnswer readCommandLine(int argc, char** argv);

} // namespace quelmor
