// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/PrintCommand.h"

#include "tools/digest/InputFile.h"
#include "tools/digest/Messages.h"
#include "tools/digest/NameEscape.h"
#include "tools/digest/StreamDigester.h"

namespace quelmor {
namespace {

// Each name is digested, formatted as one line and printed before the next is opened; a FileError
// costs only its own line and turns the final status to 1.
std::string digestLine(const Md5Digest& digest, const std::string& name, PrintFormat format)
{
    const ShownName shown = format.zero ? ShownName{false, name} : shownName(name);
    // A leading backslash marks the line as holding an escaped name, so a reader knows to undo the
    // escapes; with NUL endings it never appears.
    std::string line = shown.escaped ? "\\" : "";
    line += digestText(digest);
    line += format.binary ? " *" : "  ";
    line += shown.text;
    line += format.zero ? '\0' : '\n';
    return line;
}

} // namespace

int printDigests(const std::vector<std::string>& names, PrintFormat format)
{
    StreamDigester digester;
    int status = 0;
    for (const std::string& name : names) {
        try {
            // The digest is complete before anything is printed, so a file that fails midway
            // leaves no partial line.
            printText(digestLine(digester.digest(name), name, format));
        } catch (const FileError& error) {
            reportError(error.message());
            status = 1;
        }
    }
    return status;
}

} // namespace quelmor
