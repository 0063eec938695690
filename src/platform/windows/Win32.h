// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows headers of the security calls, in the order they need one
// another (which sorted includes would not keep): windows.h first, then
// CryptoAPI's and Schannel's.
// clang-format off
#include <windows.h>
#define SECURITY_WIN32
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>
// clang-format on
