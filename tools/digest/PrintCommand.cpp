#include "tools/digest/PrintCommand.h"

#include "tools/digest/InputFile.h"
#include "tools/digest/Messages.h"
#include "tools/digest/NameEscape.h"
#include "tools/digest/StreamDigester.h"

namespace quelmor {

int printDigests(const std::vector<std::string>& names)
{
    StreamDigester digester;
    int status = 0;
    for (const std::string& name : names) {
        try {
            const Md5Digest digest = digester.digest(name);
            const ShownName shown = shownName(name);
            printText((shown.escaped ? "\\" : "") + digestText(digest) + "  " + shown.text + "\n");
        } catch (const FileError& error) {
            reportError(error.message());
            status = 1;
        }
    }
    return status;
}

} // namespace quelmor
