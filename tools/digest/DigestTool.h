// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// quelmor-digest: the publisher's tool that makes and checks the digest texts
// by which the launcher trusts its control file and logos.
namespace quelmor {

// Runs the tool on its command line, whose arguments are the system's bytes
// on Linux and UTF-8 on Windows; returns the exit status.
int runDigestTool(int argc, const char* const argv[]);

} // namespace quelmor
