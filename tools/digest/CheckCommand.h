#pragma once

#include <string>
#include <vector>

namespace quelmor {

// Checks every file named in each list against its digest text, printing
// "NAME: OK", "NAME: FAILED" or "NAME: FAILED open or read". Returns the exit
// status: 1 when any file failed, any line was malformed or any list could
// not be read.
int checkLists(const std::vector<std::string>& lists);

} // namespace quelmor
