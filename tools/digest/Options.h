#pragma once

#include "tools/common/UsageError.h"

#include <string>
#include <vector>

namespace quelmor {

// What the command line of quelmor-digest asks for.
struct Options
{
    bool check = false; // the operands are lists to check, not files to digest
    bool help = false;
    std::vector<std::string> operands; // never empty: "-" (standard input) when none given
};

Options parseOptions(int argc, const char* const argv[]);

std::string helpText();

} // namespace quelmor
