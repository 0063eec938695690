// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

namespace quelmor {

// A command line that cannot be understood; the message says what was wrong.
// The publisher's tools answer it with exit status 2.
class UsageError : public Error
{
public:
    using Error::Error;
};

} // namespace quelmor
