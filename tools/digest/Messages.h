// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace quelmor {

// Writes "quelmor-digest: MESSAGE" to standard error, after what is already
// written to standard output, so that both read in order on one terminal; the
// message's control characters are shown escaped.
void reportError(std::string_view message);

// Writes a text to standard output as it is.
void printText(std::string_view text);

// Makes sure everything reached standard output; reports a failed write and
// turns the exit status into a failure then.
int finishOutput(int status);

} // namespace quelmor
