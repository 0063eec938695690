// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor::win {

// 8-bit text from a catalogue or the system, for the screen: UTF-8 where it is
// valid, else each byte as Windows-1252 has it, as the Linux launcher shows
// it too.
std::wstring displayText(std::string_view bytes);

} // namespace quelmor::win
