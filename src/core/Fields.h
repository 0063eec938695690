// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// Splits a line into fields. Characters 1 to 32 separate fields and never make
// an empty one. A field that starts with a double quote runs to the next quote
// that is not doubled (a doubled quote stands for one); it may be empty, and the
// next field starts right after its closing quote. A quote inside an unquoted
// field is an ordinary character; a quoted field without its closing quote runs
// to the end of the line.
std::vector<std::string> splitFields(std::string_view line);

} // namespace quelmor
