#include "tools/digest/CheckCommand.h"

#include "tools/digest/CheckLine.h"
#include "tools/digest/InputFile.h"
#include "tools/digest/LineReader.h"
#include "tools/digest/Messages.h"
#include "tools/digest/StreamDigester.h"

namespace quelmor {
namespace {

bool checkFile(const CheckLine& entry, StreamDigester& digester)
{
    std::string verdict;
    try {
        // Exact comparison, as the launcher makes it.
        verdict = digestText(digester.digest(entry.name)) == entry.digest ? "OK" : "FAILED";
    } catch (const FileError& error) {
        reportError(error.message());
        verdict = "FAILED open or read";
    }
    printText(entry.name + ": " + verdict + "\n");
    return verdict == "OK";
}

// Raises FileError when the list cannot be opened or read to its end.
bool checkList(const std::string& listName, StreamDigester& digester)
{
    const InputFile list(listName);
    LineReader reader(list);
    bool allPassed = true;
    std::size_t number = 0;
    std::string line;
    while (reader.next(line)) {
        ++number;
        if (const auto entry = parseCheckLine(line)) {
            allPassed = checkFile(*entry, digester) && allPassed;
        } else {
            reportError(list.displayName() + ": line " + std::to_string(number) +
                        ": not of the form 'DIGEST  NAME'");
            allPassed = false;
        }
    }
    // An empty list checks nothing, which must not pass for a successful check.
    if (number == 0) {
        reportError(list.displayName() + ": no digest lines");
        return false;
    }
    return allPassed;
}

} // namespace

int checkLists(const std::vector<std::string>& lists)
{
    StreamDigester digester;
    int status = 0;
    for (const std::string& list : lists) {
        try {
            if (!checkList(list, digester))
                status = 1;
        } catch (const FileError& error) {
            reportError(error.message());
            status = 1;
        }
    }
    return status;
}

} // namespace quelmor
