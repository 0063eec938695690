// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/common/UsageError.h"
#include "tools/digest/CheckCommand.h"
#include "tools/digest/PrintCommand.h"

#include <string>
#include <vector>

namespace quelmor {

// What the command line of quelmor-digest asks for.
struct Options
{
    bool check = false; // the operands are lists to check, not files to digest
    PrintFormat print;  // without check
    CheckOutput output; // with check
    bool help = false;
    bool version = false;
    std::vector<std::string> operands; // never empty: "-" (standard input) when none given
};

// Takes md5sum's options with md5sum's meaning; raises UsageError for an
// unknown option and, as md5sum does, for one that means nothing in the mode
// asked for (--quiet without -c, --binary or --zero with it).
Options parseOptions(int argc, const char* const argv[]);

std::string helpText();

} // namespace quelmor
