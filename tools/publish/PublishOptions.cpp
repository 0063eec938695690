// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/PublishOptions.h"

#include "tools/publish/BaseUrl.h"
#include "tools/publish/DistributeUrlText.h"
#include "tools/publish/PublishErrors.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace quelmor {
namespace {

// Turns an option's text into a number from 1 to most, or raises UsageError with the text as it
// was typed. The option's name is passed only for that message.
int gridSize(std::string_view option, std::string_view text, int most)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end is compared as well:
    // "12x" yields 12 but stops at the x and is refused. Empty text and a number too large for an
    // int set error; "0" and "-3" parse, and fail the range.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most)
        throw UsageError(std::string(option) + " needs a whole number from 1 to " +
                         std::to_string(most) + ", not '" + std::string(text) + "'");
    return value;
}

// Takes OPTION VALUE and OPTION=VALUE; true when argument i was that option.
bool takeValue(std::string_view option, int argc, const char* const argv[], int& i,
               std::optional<std::string>& value)
{
    const std::string_view argument = argv[i];
    if (argument == option) {
        if (i + 1 >= argc)
            throw UsageError(std::string(option) + " needs a value");
        // i is the caller's loop index: moving it on keeps the value from being read as an
        // argument of its own. The value is taken whatever it looks like, so "--caption --check"
        // sets the caption to "--check".
        value = argv[++i];
        return true;
    }
    // The size is compared before the character after the name is read, and that character must be
    // "=", so "--rowsx=5" is not taken for "--rows". For "--rows=5" the name is 6 characters long,
    // "=" is at index 6 and the value starts at 7. "--rows=" gives an empty value, which still
    // counts as given.
    if (argument.starts_with(option) && argument.size() > option.size() &&
        argument[option.size()] == '=') {
        value = std::string(argument.substr(option.size() + 1));
        return true;
    }
    return false;
}

} // namespace

// Works in two passes: the loop only collects operands and the values' text, then the checks below
// judge them together. Options may therefore stand in any order, before, between or after the
// operands, and a value option given twice keeps its last value.
PublishOptions parsePublishOptions(int argc, const char* const argv[])
{
    PublishOptions options;
    std::vector<std::string> operands;
    // Held as text until the mode is known. An unset optional means the option was not given,
    // which differs from an empty value.
    std::optional<std::string> baseUrl, columns, rows, caption;
    bool check = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // A lone "-" is an operand, and so is everything after "--", which lets a file name start
        // with a dash. An empty argument also lands here, and is refused further down with a
        // message of its own.
        if (optionsEnded || argument == "-" || !argument.starts_with('-'))
            operands.emplace_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else if (argument == "--check")
            check = true;
        else if (argument == "--quiet" || argument == "-q")
            options.quiet = true;
        else if (argument == "--dry-run" || argument == "-n")
            options.dryRun = true;
        else if (argument == "--allow-empty")
            options.allowEmpty = true;
        else if (!takeValue("--base-url", argc, argv, i, baseUrl) &&
                 !takeValue("--columns", argc, argv, i, columns) &&
                 !takeValue("--rows", argc, argv, i, rows) &&
                 !takeValue("--caption", argc, argv, i, caption))
            throw UsageError("unknown option '" + std::string(argument) + "'");
    }
    // Help and version need no operands, so they return before those are counted. An unknown
    // option or a missing value anywhere on the line has already raised an error in the loop.
    if (options.help || options.version)
        return options;

    // Checking leaves before any of the publishing rules: it takes one operand instead of two, and
    // of the other options only quiet goes with it.
    if (check) {
        if (baseUrl || columns || rows || caption || options.dryRun || options.allowEmpty)
            throw UsageError("--check takes no publishing options (--base-url, --columns, "
                             "--rows, --caption, --dry-run, --allow-empty)");
        // With two or more operands the message names the second, the first one too many.
        if (operands.size() != 1)
            throw UsageError(operands.empty() ? "--check needs the folder or URL to check"
                                              : "unexpected operand '" + operands[1] + "'");
        if (operands[0].empty())
            throw UsageError("the folder or URL to check is empty");
        // Only a URL goes through checkedBaseUrl; a folder is kept as it was typed.
        options.checkTarget =
            looksLikeUrl(operands[0]) ? checkedBaseUrl("--check", operands[0]) : operands[0];
        return options;
    }

    // The first surplus operand is the third, at index 2; it is read only when there are more than
    // two.
    if (operands.size() != 2)
        throw UsageError(operands.size() < 2 ? "the stations file and the output folder are needed"
                                             : "unexpected operand '" + operands[2] + "'");
    // An empty name is most often a variable that was never set; as a folder
    // it would be taken for the root of the file system.
    if (operands[0].empty())
        throw UsageError("the stations file's name is empty");
    if (operands[1].empty())
        throw UsageError("the output folder's name is empty");
    options.stationsFile = operands[0];
    options.outputFolder = operands[1];

    // These settings end up only in distribute.url, so without a base URL they would have no
    // effect; they are refused rather than dropped silently.
    if (!baseUrl && (columns || rows || caption))
        throw UsageError("--columns, --rows and --caption are for distribute.url, which needs "
                         "--base-url");
    if (baseUrl)
        options.baseUrl = checkedBaseUrl("--base-url", *baseUrl);
    // Without the option the default from PublishOptions stays, as it does for the rows and the
    // caption below.
    if (columns)
        options.columns = gridSize("--columns", *columns, kMaxColumns);
    if (rows)
        options.rows = gridSize("--rows", *rows, kMaxRows);
    // An empty caption that was given replaces the default, since only an unset one leaves it.
    if (caption)
        options.caption = *caption;
    // The settings are checked together once each has its final value. options.rows itself stays
    // unset when no rows were given, since the number of stations is not known here; the 1 serves
    // this call only.
    if (options.baseUrl)
        checkDistributeSettings(
            {*options.baseUrl, options.columns, options.rows.value_or(1), options.caption});
    return options;
}

std::string publishHelpText()
{
    // A raw string, so quotes, backslashes and line ends are printed as they stand, and a closing
    // parenthesis followed by a double quote would end it early. The limits and defaults are
    // written out as plain text: a change to kMaxColumns, kMaxRows or a default in PublishOptions
    // has to be repeated here by hand.
    return R"(Usage: quelmor-publish [OPTION]... STATIONS OUTDIR
  or:  quelmor-publish --check [-q] OUTDIR|URL
Publish a Quelmor station catalogue, the files a web server hands to
launchers, or check one that is published.

STATIONS is a UTF-8 text file with one station per line:

  name<TAB>stream URL<TAB>logo file

The logo file is a JPEG, found relative to the folder of STATIONS; the launcher
shows 192 by 64 pixels of it. The stream URL is a network address (http,
https, rtsp, rtsps, rtmp, rtmps, mms or mmsh, in any case), since launchers
hand a player nothing else, or empty for a station without a stream; it may
not start or end with white space, which players would get as part of the
address. Blank lines and lines starting with '#' are ignored; lines
may end in LF or CR LF. A comment line that has the three fields of a station
is warned about. To publish a name that starts with '#', write a backslash
before it ('\#1 Hits' publishes '#1 Hits'): the first backslash of a line that
starts with backslashes and then '#' is dropped.

Into OUTDIR (made when missing) go:
  images/DIGEST.jpg  a copy of each logo, named by the digest text of its bytes
  quelmor.ctl        the control file: the name, then the digest text and the
                     stream URL, for each station, lines ending in CR LF
  quelmor.dig        the control file's digest text and CR LF
  distribute.url     with --base-url only: the settings file for launchers

  --base-url URL     where OUTDIR is served, an http or https URL without a
                     query or fragment ('/' is added at its end when missing);
                     distribute.url then names URL/quelmor.ctl,
                     URL/quelmor.dig and URL/images/
  --columns N        columns of the launcher's grid, 1 to 84 (default 1)
  --rows N           rows the launcher's window is sized for, 1 to 244 (default:
                     as many as the stations fill, up to 244)
  --caption TEXT     the launcher's window caption (default "Quelmor")
  --allow-empty      publish a STATIONS without any station (refused otherwise,
                     since it would empty every launcher's grid)
  -n, --dry-run      check everything and print the summary, writing nothing
  -q, --quiet        print no summary
  --check            check the catalogue published in OUTDIR, or served at URL
  -h, --help         show this help and exit
  --version          show the version and exit

Everything is checked before anything is written: a bad line (not three
fields, a name or URL holding a CR or NUL or not in UTF-8, a URL with white
space around it or that is no network address, a logo that is missing, unreadable, no regular file, larger
than 16 MiB, or not a JPEG the launcher decodes whole without a warning, such
as a file cut short) is reported with its line number and the logo's path as
tried, and OUTDIR is left as it was. STATIONS is read only when it is a
regular file of at most 64 MiB. OUTDIR, its images folder and every file in
them must be writable or makeable, and no file written may be STATIONS or a
logo file itself (by device and inode, whatever the name or link).

A file that already holds the bytes it would get is left alone, so publishing
an unchanged catalogue changes nothing. Older logos in OUTDIR/images stay,
since launchers keep them by name. Each file is written whole apart from its
final name (a logo in a hidden folder of images/, a text beside its name),
flushed to disk and then renamed into place: the logos first, then
quelmor.ctl, then quelmor.dig, so a launcher never finds a digest text whose
control file is not yet in place. STATIONS is read line by line and the
control file is made in an unnamed file in $TMPDIR (else /tmp), so neither is
held in memory. A file that is replaced keeps its permissions; a new one
gets those of the files already in OUTDIR (logos those of the logos), so the
web server reads them whatever the umask. Only in an OUTDIR without any of
them is the umask applied to 0644 (and to 0777 for folders made). An images
folder made in an existing OUTDIR gets OUTDIR's permissions.

When done, a summary such as '10 stations, 1 new logo, control file changed'
is printed on standard output.

With --check, the catalogue is read as launchers read it: the digest text
(the first 32 characters of quelmor.dig) must be the control file's, each
stream URL empty or a network address, and each logo the control file names
must be in images/, within the launchers' size limits, with bytes that match
its name. A URL (the --base-url of the catalogue) is fetched with the
launcher's own HTTP client. Each problem is printed on a line of its own,
then a summary.

Exit status: 0 when the catalogue was published (or, with --check, has no
problem); 1 when the stations file or a logo is unfit, OUTDIR could not be
written, or the check found a problem; 2 when the command line is not
understood.
)";
}

} // namespace quelmor
