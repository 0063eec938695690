// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

namespace quelmor {

// A time as a person reads it in a message: "30 s", "0.5 s", "1.25 s".
std::string secondsText(std::chrono::milliseconds time);

} // namespace quelmor
