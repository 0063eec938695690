// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/digest/Options.h"

#include <string_view>

namespace quelmor {
namespace {

// Turns the command line into Options and holds the help text. parseOptions walks the arguments
// once, sorting them into operands and flags, and notes two things for later: the first check-only
// option, and whether -b or -t was given. requireMeaning judges the combination only after the
// walk, so the order of options does not matter: "--quiet -c" is as good as "-c --quiet". Both
// raise UsageError for a command line they refuse.
bool is(std::string_view argument, std::string_view shortName, std::string_view longName)
{
    return argument == shortName || argument == longName;
}

// What the options given ask of a mode that cannot do it: md5sum refuses
// rather than ignores them, so a script learns its command line is wrong.
void requireMeaning(const Options& options, std::string_view checkOnly, bool modeGiven)
{
    // Help and version win over a bad combination, so "--help --quiet" shows the help. An unknown
    // option is still refused beside them, since the loop in parseOptions throws before this is
    // reached.
    if (options.help || options.version)
        return;
    // The message names the first such option: "--status --quiet" without -c complains of
    // --status.
    if (!options.check && !checkOnly.empty())
        throw UsageError(std::string(checkOnly) + " is meaningful only when checking (-c)");
    // print.binary could not tell this, as -t leaves it false, just as when neither option is
    // given.
    if (options.check && modeGiven)
        throw UsageError("the --binary and --text options are meaningless when checking (-c)");
    if (options.check && options.print.zero)
        throw UsageError("--zero is not supported when checking (-c)");
}

} // namespace

// Starts at argv[1], past the program's name. Each argument is compared whole, so short options
// cannot be joined: "-cw" is refused as unknown, while "-c -w" is taken.
Options parseOptions(int argc, const char* const argv[])
{
    Options options;
    bool optionsEnded = false;
    std::string_view checkOnly; // the first option given that means something only with -c
    bool modeGiven = false;     // -b or -t
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // An empty argument does not start with a dash, so it too becomes an operand. Once "--"
        // has been seen everything does: "-- -c" names a file called -c, and a second "--" is a
        // file name as well.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            options.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--")
            optionsEnded = true; // so that a file named like an option can be given
        else if (is(argument, "-c", "--check"))
            options.check = true;
        else if (is(argument, "-b", "--binary") || is(argument, "-t", "--text")) {
            // "-b -t" ends with false and "-t -b" with true.
            options.print.binary = is(argument, "-b", "--binary"); // the last one counts
            modeGiven = true;
        } else if (is(argument, "-z", "--zero"))
            options.print.zero = true;
        else if (argument == "--help")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else {
            // The options of a check; -w and --strict name what a check always does.
            std::string_view name = argument;
            // --strict and -w set no field, yet they run on to the end of this branch and are
            // recorded as check-only, so they too are refused without -c.
            if (argument == "--quiet")
                options.output.quiet = true;
            else if (argument == "--status")
                options.output.status = true;
            else if (argument == "--ignore-missing")
                options.output.ignoreMissing = true;
            else if (is(argument, "-w", "--warn"))
                name = "--warn";
            else if (argument != "--strict")
                throw UsageError("unknown option '" + std::string(argument) + "'");
            // checkOnly is only a view, so what it points at must outlast this turn of the loop;
            // the argument's own characters and the literal "--warn" both do.
            if (checkOnly.empty())
                checkOnly = name;
        }
    }
    requireMeaning(options, checkOnly, modeGiven);
    // Has to wait until the walk is over, as an operand may follow any option. Both modes then get
    // at least one name: "-c" alone checks a list read from standard input.
    if (options.operands.empty())
        options.operands.emplace_back("-");
    return options;
}

std::string helpText()
{
    // In a raw string the backslashes of '\\', '\n' and '\r' are printed as typed. A closing
    // parenthesis directly followed by a double quote would end the text early. The limit of 16384
    // bytes is written out here, so it must be changed together with kMaxCheckLineLength in
    // CheckCommand.cpp.
    return R"(Usage: quelmor-digest [-b|-t] [-z] [FILE]...
  or:  quelmor-digest -c [--quiet|--status] [--ignore-missing] [LIST]...
Print or check the digest texts by which Quelmor trusts its files.

With no FILE or LIST, or when it is -, read standard input.

  -b, --binary  mark each line as md5sum marks a file read in binary mode:
                'DIGEST *NAME' (Linux reads every file the same way)
  -c, --check   read lines of the form 'DIGEST  NAME' from each LIST and check
                each named file against its digest text
  -t, --text    write 'DIGEST  NAME', as without -b (the default)
  -z, --zero    end each output line with NUL, not newline, and write names
                without escapes
      --help    show this help and exit
      --version show the version and exit

With --check only:
      --ignore-missing  give no verdict and no failure for a listed file
                        that does not exist
      --quiet   print no 'NAME: OK' line for a file that matched
      --status  print nothing on standard output and no closing warnings:
                the exit status tells
      --strict  exit non-zero for improperly formatted lines
  -w, --warn    warn about each improperly formatted line
(a check always does what --strict and --warn ask; they are taken so that
md5sum's command lines work)

Each output line is 'DIGEST  NAME': the 32-character digest text, two spaces
(a space and '*' with -b) and the name as given. The digest is Quelmor's own
variant of MD5, so md5sum gives other texts: make the digest texts of control
files and logos with this tool. A name holding a backslash, LF or CR is
written as md5sum writes it: the line starts with a backslash, and the name
has '\\' for a backslash, '\n' for LF and '\r' for CR; check mode reads such
lines back.

In check mode each listed file gives 'NAME: OK' when its digest text equals the
listed one, 'NAME: FAILED' when it does not, and 'NAME: FAILED open or read'
when it cannot be read. Digest texts are compared exactly, as the launcher
compares them: an uppercase digest text never matches. Lines may end in LF or
CR LF. A line not of that form, or longer than 16384 bytes (no line for a file
is: a Linux path is at most 4096 bytes), is reported on standard error as
improperly formatted with its line number and counts as a failure, and so does
a LIST without any line. With --ignore-missing, a LIST in which no file
matched fails with 'no file was verified'. After each LIST, standard error
says how many lines were improperly formatted, how many listed files could
not be read and how many computed digests did NOT match (md5sum's warnings),
unless --status is given. Files that cannot be read and malformed lines are
reported on standard error even with --status.

Files of any size, and lists with lines of any length, are read piece by piece
in constant memory. A file that cannot be read (missing, no permission, a
folder) is reported on standard error with the reason, and the other files are
still done. A FILE, and a file named in a LIST, is read as md5sum reads it,
whatever it is: a FIFO until its writer closes it (so that -c can check what
'<(command)' or /dev/stdin gives), a device such as /dev/zero that never ends
until the tool is stopped. A check waits on such a name for ever, so a LIST
from elsewhere is best looked through first.

Exit status: 0 when every file was read and, with --check, matched; 1 when any
could not be read or did not match; 2 when the command line is not understood,
or an option is given that means nothing in its mode (--quiet without -c, -b
or -z with it).
)";
}

} // namespace quelmor
