// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Error.h"

namespace quelmor {

// Why a transfer cannot go on: raised where the reading of a response finds
// it, and kept as the transfer's failure.
class HttpError : public Error
{
public:
    using Error::Error;
};

} // namespace quelmor
