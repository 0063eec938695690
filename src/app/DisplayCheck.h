// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace quelmor {

// Why no window can be shown, when that is plain before Qt tries: neither
// DISPLAY nor WAYLAND_DISPLAY is set and no other platform is asked for.
std::optional<std::string> missingDisplay();

// While it lives, Qt's failure to open its platform (a display that does not
// answer) ends the program with a plain message and exit status 1, instead of
// an abort that tells the user to reinstall the application.
class PlatformFailureGuard
{
public:
    PlatformFailureGuard();
    ~PlatformFailureGuard();
    PlatformFailureGuard(const PlatformFailureGuard&) = delete;
    PlatformFailureGuard& operator=(const PlatformFailureGuard&) = delete;
};

} // namespace quelmor
