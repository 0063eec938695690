// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/SettingsInstall.h"

#include <optional>

namespace quelmor {

// The exit status of a command line that is not understood.
constexpr int kUsageExitStatus = 2;

// Answers the options that only print something (--help, --version) and
// refuses what is not understood, with a usage line on the standard error:
// the exit status then, or none when the launcher is to start. Qt's own
// options (-platform, -style and the like) are left to the application.
std::optional<int> answerCommandLine(int argc, char** argv);

// The settings file to install, when the command line asks for one.
std::optional<SettingsInstallRequest> settingsInstallRequest(int argc, char** argv);

} // namespace quelmor
