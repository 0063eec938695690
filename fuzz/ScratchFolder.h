// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor::fuzz {

// Makes a private temporary folder the working directory, once per process,
// so that the targets that hand over their input as a file never meet another
// run's files. The folder goes with everything in it when the process exits
// normally.
void enterScratchFolder();

// Replaces the file at the path with exactly these bytes; a harness that
// cannot write its input stops the run, since what follows would test nothing.
void writeFile(const std::string& path, std::string_view bytes);

} // namespace quelmor::fuzz
