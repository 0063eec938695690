#pragma once

#include <string>
#include <vector>

namespace quelmor {

// Prints "DIGEST  NAME" for each file in order, a name holding a line break
// or backslash with md5sum's escapes; a file that cannot be read is reported
// and skipped. Returns the exit status: 1 when any was skipped.
int printDigests(const std::vector<std::string>& names);

} // namespace quelmor
