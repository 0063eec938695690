// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windows/Win32.h"

#include <optional>
#include <string>

namespace quelmor::windows {

// Whether the server's certificate may be trusted for the host (without
// brackets): its chain leads to a root of the system's trust store, it is
// for a web server, in its time, and for this host name. None when it may be;
// else why not, in the words the Linux edition's TLS socket uses. Nothing of
// this is ever waived.
std::optional<std::string> certificateFailure(PCCERT_CONTEXT certificate, const std::string& host);

} // namespace quelmor::windows
