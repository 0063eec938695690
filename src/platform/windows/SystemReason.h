// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Files.h"

#include <string>

namespace quelmor::windows {

// The system's text for an error code (GetLastError()'s or Winsock's), as a
// cause within a line of ours: no capital first letter, no full stop.
std::string systemReason(unsigned long error);

// A file call's failure, as the callers must tell it apart.
FileFailure fileFailure(unsigned long error);

// Why a file was not there to be had.
bool isMissing(unsigned long error);

} // namespace quelmor::windows
