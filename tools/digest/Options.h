#pragma once

#include "tools/common/UsageError.h"

#include <string>
#include <vector>

namespace quelmor {

// What the command line of quelmor-digest asks for.
struct Options
{
    bool check = false;  // the operands are lists to check, not files to digest
    bool quiet = false;  // with check: no line for a file that matched
    bool status = false; // with check: the exit status alone tells
    bool help = false;
    bool version = false;
    std::vector<std::string> operands; // never empty: "-" (standard input) when none given
};

Options parseOptions(int argc, const char* const argv[]);

std::string helpText();

} // namespace quelmor
