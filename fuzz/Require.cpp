// SPDX-License-Identifier: GPL-3.0-or-later
#include "Require.h"

#include <cstdio>
#include <cstdlib>

namespace quelmor::fuzz {

void require(bool holds, const char* rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "rule broken: %s\n", rule);
    // Abort runs no static destructors, so a broken rule leaves any scratch folder behind.
    std::abort();
}

} // namespace quelmor::fuzz
