// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/DigestTool.h"

#include "tools/digest/CheckCommand.h"
#include "tools/digest/Messages.h"
#include "tools/digest/Options.h"
#include "tools/digest/PrintCommand.h"

#include <cstdio>

namespace quelmor {

// Parses the command line, then shows the help, shows the version, checks lists or prints digests;
// help wins when both it and the version are asked for. Each of these paths returns through
// finishOutput, so output that could not be written turns a 0 into a 1.
int runDigestTool(int argc, const char* const argv[])
{
    try {
        const Options options = parseOptions(argc, argv);
        if (options.help) {
            printText(helpText());
            return finishOutput(0);
        }
        if (options.version) {
            printText("quelmor-digest " QUELMOR_VERSION "\n");
            return finishOutput(0);
        }
        const int status = options.check ? checkLists(options.operands, options.output)
                                         : printDigests(options.operands, options.print);
        return finishOutput(status);
    } catch (const UsageError& error) {
        // UsageError is itself an Error, so its handler must stay first, or status 2 would become
        // 1.
        reportError(error.message());
        std::fputs("Try 'quelmor-digest --help' for more information.\n", stderr);
        return 2;
    } catch (const Error& error) {
        reportError(error.message());
        return 1;
    }
}

} // namespace quelmor
