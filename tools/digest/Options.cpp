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
        else if (argument == "--help")
            options.help = true;
        else
            throw UsageError("unknown option '" + std::string(argument) + "'");
    }
    if (options.operands.empty())
        options.operands.emplace_back("-");
    return options;
}

std::string helpText()
{
    return R"(Usage: quelmor-digest [FILE]...
  or:  quelmor-digest -c [LIST]...
Print or check the digest texts by which Quelmor trusts its files.

With no FILE or LIST, or when it is -, read standard input.

  -c, --check   read lines of the form 'DIGEST  NAME' from each LIST and check
                each named file against its digest text
      --help    show this help and exit

Each output line is 'DIGEST  NAME': the 32-character digest text, two spaces
and the name as given. The digest is Quelmor's own variant of MD5, so md5sum
gives other texts: make the digest texts of control files and logos with this
tool.

In check mode each listed file gives 'NAME: OK' when its digest text equals the
listed one, 'NAME: FAILED' when it does not, and 'NAME: FAILED open or read'
when it cannot be read. Digest texts are compared exactly, as the launcher
compares them: an uppercase digest text never matches. Lines may end in LF or
CR LF. A line not of that form is reported on standard error with its line
number and counts as a failure, and so does a LIST without any line.

Files of any size are read piece by piece in constant memory. A file that
cannot be read (missing, no permission, a folder) is reported on standard
error with the reason, and the other files are still done.

Exit status: 0 when every file was read and, with --check, matched; 1 when any
could not be read or did not match; 2 when the command line is not understood.
)";
}

} // namespace quelmor
