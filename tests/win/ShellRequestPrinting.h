// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windows/WideText.h"
#include "win/PlayerRequest.h"

#include <ostream>

namespace quelmor::win {

// How a failed expectation shows a request: its file and parameters.
inline void PrintTo(const ShellRequest& request, std::ostream* out)
{
    *out << "{" << windows::utf8Text(request.file) << " | " << windows::utf8Text(request.parameters)
         << "}";
}

} // namespace quelmor::win
