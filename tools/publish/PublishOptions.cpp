#include "tools/publish/PublishOptions.h"

#include "tools/publish/DistributeUrlText.h"
#include "tools/publish/PublishErrors.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace quelmor {
namespace {

int gridSize(std::string_view option, std::string_view text, int most)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
        value = argv[++i];
        return true;
    }
    if (argument.starts_with(option) && argument.size() > option.size() &&
        argument[option.size()] == '=') {
        value = std::string(argument.substr(option.size() + 1));
        return true;
    }
    return false;
}

} // namespace

PublishOptions parsePublishOptions(int argc, const char* const argv[])
{
    PublishOptions options;
    std::vector<std::string> operands;
    std::optional<std::string> baseUrl, columns, rows, caption;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument == "-" || !argument.starts_with('-'))
            operands.emplace_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (!takeValue("--base-url", argc, argv, i, baseUrl) &&
                 !takeValue("--columns", argc, argv, i, columns) &&
                 !takeValue("--rows", argc, argv, i, rows) &&
                 !takeValue("--caption", argc, argv, i, caption))
            throw UsageError("unknown option '" + std::string(argument) + "'");
    }
    if (options.help)
        return options;

    if (operands.size() != 2)
        throw UsageError(operands.size() < 2 ? "the stations file and the output folder are needed"
                                             : "unexpected operand '" + operands[2] + "'");
    options.stationsFile = operands[0];
    options.outputFolder = operands[1];

    if (!baseUrl && (columns || rows || caption))
        throw UsageError("--columns, --rows and --caption are for distribute.url, which needs "
                         "--base-url");
    if (baseUrl) {
        if (baseUrl->empty())
            throw UsageError("--base-url needs a URL");
        options.baseUrl = withFinalSlash(*baseUrl);
    }
    if (columns)
        options.columns = gridSize("--columns", *columns, kMaxColumns);
    if (rows)
        options.rows = gridSize("--rows", *rows, kMaxRows);
    if (caption)
        options.caption = *caption;
    if (options.baseUrl)
        checkDistributeSettings(
            {*options.baseUrl, options.columns, options.rows.value_or(1), options.caption});
    return options;
}

std::string publishHelpText()
{
    return R"(Usage: quelmor-publish STATIONS OUTDIR [--base-url URL] [--columns N] [--rows N]
                       [--caption TEXT]
Publish a Quelmor station catalogue: the files a web server hands to launchers.

STATIONS is a UTF-8 text file with one station per line:

  name<TAB>stream URL<TAB>logo file

The logo file is a JPEG, found relative to the folder of STATIONS; the launcher
shows 192 by 64 pixels of it. The stream URL may be empty. Blank lines and
lines starting with '#' are ignored; lines may end in LF or CR LF.

Into OUTDIR go:
  images/DIGEST.jpg  a copy of each logo, named by the digest text of its bytes
  quelmor.ctl        the control file: the name, then the digest text and the
                     stream URL, for each station, lines ending in CR LF
  quelmor.dig        the control file's digest text and CR LF
  distribute.url     with --base-url only: the settings file for launchers

  --base-url URL     where OUTDIR is served; distribute.url then names
                     URL/quelmor.ctl, URL/quelmor.dig and URL/images/
  --columns N        columns of the launcher's grid, 1 to 84 (default 1)
  --rows N           rows the launcher's window is sized for, 1 to 244 (default:
                     as many as the stations fill, up to 244)
  --caption TEXT     the launcher's window caption (default "Quelmor")
  -h, --help         show this help and exit

Everything is checked before anything is written: a bad line (not three
fields, a name or URL holding a CR or NUL or not in UTF-8, a logo that is
missing, unreadable or no JPEG) is reported with its line number, and OUTDIR
is left as it was. Older logos in OUTDIR/images stay, since launchers keep
them by name. Each file is written whole beside its final name and then
renamed into place: the logos first, then quelmor.ctl, then quelmor.dig, so a
launcher never finds a digest text whose control file is not yet in place.

Exit status: 0 when the catalogue was published; 1 when the stations file or
a logo is unfit, or OUTDIR could not be written; 2 when the command line is
not understood.
)";
}

} // namespace quelmor
