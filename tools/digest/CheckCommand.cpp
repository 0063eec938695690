// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/CheckCommand.h"

#include "core/TerminalText.h"
#include "tools/digest/CheckLine.h"
#include "tools/digest/InputFile.h"
#include "tools/digest/LineReader.h"
#include "tools/digest/Messages.h"
#include "tools/digest/StreamDigester.h"

namespace quelmor {
namespace {

// A check line is a digest text, three marks and a file name. Linux takes no
// path longer than PATH_MAX (4,096 bytes), twice that with every byte escaped,
// so a longer line names no file; it is skipped unread rather than held.
constexpr std::size_t kMaxCheckLineLength = 16 * 1024;

// What went wrong in one list, for the closing warnings.
struct Tally
{
    std::size_t malformed = 0;
    std::size_t unreadable = 0;
    std::size_t mismatched = 0;
    std::size_t matched = 0;
};

enum class Verdict
{
    Ok,
    Failed,
    Unreadable,
    Missing // not there, and --ignore-missing given
};

// A verdict line is read by people, not read back: its name, taken from the
// list, shows every control character escaped. The line then starts with a
// backslash, as md5sum marks a name written with escapes; a name with only
// backslashes and line breaks is shown just as md5sum shows it.
std::string verdictName(const std::string& name)
{
    std::string shown = terminalText(name);
    return shown == name ? shown : "\\" + shown;
}

Verdict checkFile(const CheckLine& entry, StreamDigester& digester, CheckOutput output)
{
    Verdict verdict;
    try {
        // Exact comparison, as the launcher makes it.
        verdict =
            digestText(digester.digest(entry.name)) == entry.digest ? Verdict::Ok : Verdict::Failed;
    } catch (const FileError& error) {
        if (output.ignoreMissing && error.missing())
            return Verdict::Missing;
        reportError(error.message());
        verdict = Verdict::Unreadable;
    }
    if (output.status || (output.quiet && verdict == Verdict::Ok))
        return verdict;
    std::string line = verdictName(entry.name);
    line += verdict == Verdict::Ok       ? ": OK\n"
            : verdict == Verdict::Failed ? ": FAILED\n"
                                         : ": FAILED open or read\n";
    printText(line);
    return verdict;
}

void warnAbout(std::size_t count, const char* one, const char* many)
{
    if (count != 0)
        reportError("WARNING: " + std::to_string(count) + " " + (count == 1 ? one : many));
}

void reportLine(const InputFile& list, std::size_t number, const std::string& reason)
{
    reportError(list.displayName() + ": line " + std::to_string(number) +
                ": improperly formatted: " + reason);
}

// Raises FileError when the list cannot be opened or read to its end.
bool checkList(const std::string& listName, StreamDigester& digester, CheckOutput output)
{
    const InputFile list(listName);
    LineReader reader(list, kMaxCheckLineLength);
    Tally tally;
    std::size_t number = 0;
    std::string line;
    for (LineReader::Result result; (result = reader.next(line)) != LineReader::Result::End;) {
        ++number;
        if (result == LineReader::Result::TooLong) {
            reportLine(list, number,
                       "longer than " + std::to_string(kMaxCheckLineLength) +
                           " bytes, which no 'DIGEST  NAME' line for a file is");
            ++tally.malformed;
        } else if (const auto entry = parseCheckLine(line)) {
            switch (checkFile(*entry, digester, output)) {
            case Verdict::Ok:
                ++tally.matched;
                break;
            case Verdict::Missing:
                break;
            case Verdict::Failed:
                ++tally.mismatched;
                break;
            case Verdict::Unreadable:
                ++tally.unreadable;
                break;
            }
        } else {
            reportLine(list, number, "not of the form 'DIGEST  NAME'");
            ++tally.malformed;
        }
    }
    // An empty list checks nothing, which must not pass for a successful check.
    if (number == 0) {
        reportError(list.displayName() + ": no digest lines");
        return false;
    }
    // Ignoring every missing file must not turn a list of files that are
    // all gone into a check that passes.
    const bool verifiedNone = output.ignoreMissing && tally.matched == 0;
    if (verifiedNone)
        reportError(list.displayName() + ": no file was verified");
    if (!output.status) {
        warnAbout(tally.malformed, "line is improperly formatted",
                  "lines are improperly formatted");
        warnAbout(tally.unreadable, "listed file could not be read",
                  "listed files could not be read");
        warnAbout(tally.mismatched, "computed digest did NOT match",
                  "computed digests did NOT match");
    }
    return !verifiedNone && tally.malformed + tally.unreadable + tally.mismatched == 0;
}

} // namespace

int checkLists(const std::vector<std::string>& lists, CheckOutput output)
{
    StreamDigester digester;
    int status = 0;
    for (const std::string& list : lists) {
        try {
            if (!checkList(list, digester, output))
                status = 1;
        } catch (const FileError& error) {
            reportError(error.message());
            status = 1;
        }
    }
    return status;
}

} // namespace quelmor
