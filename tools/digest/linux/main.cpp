// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/DigestTool.h"

// Passes the command line on unchanged; runDigestTool's result becomes the exit status.
int main(int argc, char** argv)
{
    return quelmor::runDigestTool(argc, argv);
}
