#include "PrintCommand.h"

#include "InputFile.h"
#include "Messages.h"
#include "StreamDigester.h"

namespace quelmor {

int printDigests(const std::vector<std::string>& names)
{
    StreamDigester digester;
    int status = 0;
    for (const std::string& name : names) {
        try {
            const MD5Digest digest = digester.digest(name);
            printText(MD5Print(digest) + "  " + name + "\n");
        } catch (const FileError& error) {
            reportError(error.message());
            status = 1;
        }
    }
    return status;
}

} // namespace quelmor
