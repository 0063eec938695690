// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows names files and writes its messages in UTF-16; everything of ours
// is UTF-8. Going through the ANSI code page instead would turn any name
// outside it into question marks.
namespace quelmor::windows {

// The UTF-8 text as UTF-16; none when it is no valid UTF-8 or holds a NUL,
// which would end a name early and so name another file.
std::optional<std::wstring> wideText(std::string_view utf8);

// The UTF-16 text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8Text(std::wstring_view wide);

} // namespace quelmor::windows
