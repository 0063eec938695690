// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Connection.h"
#include "platform/Files.h"

#include <ostream>

// How the tests show the platform's reports when a check fails.
namespace quelmor {

inline void PrintTo(const FileFailure& failure, std::ostream* out)
{
    *out << "FileFailure{kind " << int(failure.kind) << ", \"" << failure.reason << "\"}";
}

inline void PrintTo(const ConnectFailure& failure, std::ostream* out)
{
    *out << "ConnectFailure{kind " << int(failure.kind) << ", \"" << failure.reason << "\"}";
}

inline bool sameFailure(const std::optional<FileFailure>& a, const std::optional<FileFailure>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->kind == b->kind && a->reason == b->reason));
}

} // namespace quelmor
