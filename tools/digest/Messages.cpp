// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/Messages.h"

#include "core/TerminalText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace quelmor {

void reportError(std::string_view message)
{
    std::fflush(stdout);
    std::string line = "quelmor-digest: ";
    // File names, from the command line or a check list, may hold anything.
    line += terminalText(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void printText(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

int finishOutput(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        reportError(std::string("write error: ") + std::strerror(error));
        return 1;
    }
    return status;
}

} // namespace quelmor
