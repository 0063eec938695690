// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// The most a settings file to install may hold: six lines of at most 255
// bytes each are some 1.5 KiB; anything far larger is no settings file.
constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;

// An address that names http or https itself, with a host and a valid port.
// The client would take an address without a scheme for http; a settings
// file, or a source to install one from, must say which.
bool isWebAddress(std::string_view text);

// What is wrong with a text as a settings file, a line for each fault, none
// when it is one: text without a NUL byte, three http or https addresses, the
// columns and rows as whole numbers above zero, and a caption line.
std::vector<std::string> settingsFileProblems(std::string_view text);

} // namespace quelmor
