#include "tools/digest/Options.h"

#include <string_view>

namespace quelmor {

Options parseOptions(int argc, const char* const argv[])
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument == "-" || !argument.starts_with('-'))
            options.operands.emplace_back(argument);
        else if (argument == "--")
            optionsEnded = true; // so that a file named like an option can be given
        else if (argument == "-c" || argument == "--check")
            options.check = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--status")
            options.status = true;
        else if (argument == "--help")
            options.help = true;
        else if (argument == "--version")
            options.version = true;
        else
            throw UsageError("unknown option '" + std::string(argument) + "'");
    }
    if ((options.quiet || options.status) && !options.check && !options.help && !options.version)
        throw UsageError(std::string(options.quiet ? "--quiet" : "--status") +
                         " is meaningful only when checking (-c)");
    if (options.operands.empty())
        options.operands.emplace_back("-");
    return options;
}

std::string helpText()
{
    return R"(Usage: quelmor-digest [FILE]...
  or:  quelmor-digest -c [--quiet|--status] [LIST]...
Print or check the digest texts by which Quelmor trusts its files.

With no FILE or LIST, or when it is -, read standard input.

  -c, --check   read lines of the form 'DIGEST  NAME' from each LIST and check
                each named file against its digest text
      --help    show this help and exit
      --version show the version and exit

With --check only:
      --quiet   print no 'NAME: OK' line for a file that matched
      --status  print nothing on standard output and no closing warnings:
                the exit status tells

Each output line is 'DIGEST  NAME': the 32-character digest text, two spaces
and the name as given. The digest is Quelmor's own variant of MD5, so md5sum
gives other texts: make the digest texts of control files and logos with this
tool. A name holding a backslash, LF or CR is written as md5sum writes it: the
line starts with a backslash, and the name has '\\' for a backslash, '\n' for
LF and '\r' for CR; check mode reads such lines back.

In check mode each listed file gives 'NAME: OK' when its digest text equals the
listed one, 'NAME: FAILED' when it does not, and 'NAME: FAILED open or read'
when it cannot be read. Digest texts are compared exactly, as the launcher
compares them: an uppercase digest text never matches. Lines may end in LF or
CR LF. A line not of that form, or longer than 16384 bytes (no line for a file
is: a Linux path is at most 4096 bytes), is reported on standard error as
improperly formatted with its line number and counts as a failure, and so does
a LIST without any line. After each LIST, standard error says how many lines
were improperly formatted, how many listed files could not be read and how
many computed digests did NOT match (md5sum's warnings), unless --status is
given. Files that cannot be read and malformed lines are reported on standard
error even with --status.

Files of any size, and lists with lines of any length, are read piece by piece
in constant memory. A file that
cannot be read (missing, no permission, a folder) is reported on standard
error with the reason, and the other files are still done.

Exit status: 0 when every file was read and, with --check, matched; 1 when any
could not be read or did not match; 2 when the command line is not understood.
)";
}

} // namespace quelmor
