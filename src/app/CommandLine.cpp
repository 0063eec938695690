// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "app/ProcessSurroundings.h"
#include "core/LauncherTexts.h"
#include "core/TerminalText.h"
#include "platform/Files.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace quelmor {
namespace {

// Turns the arguments into a CommandLineAnswer: an exit status for a run that ends here, or none
// for one that goes on, with a settings source when one is to be installed. The arguments are gone
// over twice, first for the options that only print, then for the rest, up to the first one
// refused. Qt's options are checked against two tables of names and left in argv. The help closes
// with this user's own paths, looked up as it is printed.
constexpr std::string_view kInstallOption = "--install-settings";

// The blank line at the end sets off the exit statuses, which printHelp writes straight after this
// text.
constexpr const char* kHelp =
    "Brings the station catalogue up to date from its publisher, then shows a logo\n"
    "per station. A click on a logo, or Enter or Space on the focused one, plays\n"
    "that station, which is marked; Esc, or Stop in a logo's menu, stops it. Tab\n"
    "and the arrow keys move the focus. The desktop's media controls and keys\n"
    "reach the station playing too (MPRIS).\n"
    "\n"
    "The player is the first of:\n"
    "  1. the program $QUELMOR_PLAYER names, given the stream URL;\n"
    "  2. the key player in $XDG_CONFIG_HOME/quelmor/quelmor.conf, a command line as\n"
    "     a menu entry's Exec key writes it, %u for the URL, for example:\n"
    "       [General]\n"
    "       player=mpv --force-window --volume=70 %u\n"
    "  3. mpv, vlc, celluloid or mplayer, the first on PATH: the next station plays\n"
    "     in the same player window;\n"
    "  4. the desktop's player, through xdg-open on a playlist of the station.\n"
    "One player plays at a time: the one started before ends first. A player that\n"
    "ends in its first three seconds has failed, and is reported.\n"
    "\n"
    "Files, looked for in this order:\n"
    "  distribute.url  the publisher's addresses and the grid: distribute.url in the\n"
    "                  working folder, else $XDG_CONFIG_HOME/quelmor/distribute.url\n"
    "                  (~/.config/quelmor/distribute.url)\n"
    "  quelmor.ctl     the control file, kept beside the distribute.url in use\n"
    "  images/         the logo cache: images/ beside the program file when you may\n"
    "                  write there, else $XDG_CACHE_HOME/quelmor/images\n"
    "                  (~/.cache/quelmor/images)\n"
    "\n"
    "--install-settings SOURCE installs a publisher's distribute.url, a file or an\n"
    "http or https address, as $XDG_CONFIG_HOME/quelmor/distribute.url, after\n"
    "checking its six lines; --force replaces different settings already there.\n"
    "Without settings in any place looked in, the window asks for them and installs\n"
    "them so. A second start with the same settings brings the first one's window\n"
    "forward.\n"
    "\n";

// What only this launcher adds to the exit statuses both launchers share.
constexpr const char* kMoreExitStatuses =
    "Also 0 for a second start that brought the first forward, and 1 for Cancel\n"
    "when the settings are asked for.\n";

void printHelp()
{
    const auto locations = locateThisCatalogue();
    std::fwrite(kUsageLine.data(), 1, kUsageLine.size(), stdout);
    // The text holds a literal %u, so it goes out through fputs; as a printf format it would ask
    // for an argument that is not there.
    std::fputs(kHelp, stdout);
    std::fwrite(kExitStatusHelp.data(), 1, kExitStatusHelp.size(), stdout);
    std::fputs(kMoreExitStatuses, stdout);
    std::fputs("\nFor this user in this folder:\n", stdout);
    // The paths are made of the working folder's and the home folder's names.
    std::printf("  settings file   %s%s\n  control file    %s\n  logo cache      %s\n",
                terminalText(locations.settingsFile).c_str(),
                fileExists(locations.settingsFile) ? "" : " (none: the start asks for it)",
                terminalText(locations.controlFile).c_str(),
                terminalText(locations.logoFolder).c_str());
}

// Qt's own options, which the application object takes from the command
// line: with a value, and without.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue{
    "platform",    "platformpluginpath", "platformtheme", "plugin",     "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "style",         "stylesheet", "session",
    "display",     "geometry",           "name",          "title"};
// Names stand without dashes, as readCommandLine strips those before it looks. A new name needs
// the array's count raised with it. A count too high also compiles, but fills up with empty names,
// and "--", whose name is empty, would then match.
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "widgetcount", "nograb", "dograb",
                                                   "sync"};

bool among(std::string_view name, auto& names)
{
    for (const std::string_view known : names)
        if (name == known)
            return true;
    return false;
}

// Sets the status and leaves install empty, so an answer that ends the program never carries an
// install too.
CommandLineAnswer endWith(int status)
{
    CommandLineAnswer answer;
    answer.exitStatus = status;
    return answer;
}

CommandLineAnswer refuse(const std::string& what)
{
    return endWith(refuseCommandLine(what));
}

} // namespace

CommandLineAnswer readCommandLine(int argc, char** argv)
{
    // This pass knows nothing of options that take values, so "--install-settings --help" prints
    // the help. The first match wins, and a bad argument elsewhere on the line does not matter.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version" || argument == "--help" || argument == "-h") {
            if (argument == "--version")
                std::fputs("quelmor " QUELMOR_VERSION "\n", stdout);
            else
                printHelp();
            // Output may sit in stdout's buffer until now, so a full disk may show only at this
            // flush; the status is then 1.
            return endWith(std::fflush(stdout) == 0 ? 0 : 1);
        }
    }
    std::optional<SettingsInstallRequest> install;
    // Kept apart from the request, since --force may come before or after --install-settings.
    bool forcing = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == kInstallOption) {
            if (i + 1 == argc)
                return refuse("option '" + std::string(argument) + "' needs a value");
            // The next argument is the source whatever it looks like, "--force" included. Given
            // twice, the option's last source counts.
            install = SettingsInstallRequest{argv[++i]};
            continue;
        }
        // The "=" is part of the match, so "--install-settingsX" falls through and is refused as
        // unknown. The option is 18 characters long, so for "--install-settings=a.url" the source
        // starts at index 19: "a.url".
        if (argument.starts_with(std::string(kInstallOption) + "=")) {
            install =
                SettingsInstallRequest{std::string(argument.substr(kInstallOption.size() + 1))};
            continue;
        }
        if (argument == "--force") {
            forcing = true;
            continue;
        }
        if (!argument.starts_with('-') || argument == "-")
            return refuse("unexpected argument '" + std::string(argument) + "'");
        // Qt takes its options with one dash or two.
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        // The name ends at the "=": "--style=fusion" and "-style" both give "style".
        if (const auto equals = name.find('='); equals != std::string_view::npos)
            name = name.substr(0, equals);
        if (among(name, kQtFlags))
            continue;
        // With no "=" in it the value is the next argument, stepped over here; otherwise the
        // "offscreen" of "-platform offscreen" would be refused as unexpected.
        if (among(name, kQtOptionsWithValue) && argument.find('=') == std::string_view::npos) {
            if (i + 1 == argc)
                return refuse("option '" + std::string(argument) + "' needs a value");
            ++i;
            continue;
        }
        if (among(name, kQtOptionsWithValue))
            continue;
        return refuse("unknown option '" + std::string(argument) + "'");
    }
    if (forcing && !install)
        return refuse("--force goes with --install-settings");
    if (install)
        install->force = forcing;
    CommandLineAnswer answer;
    answer.install = std::move(install);
    return answer;
}

} // namespace quelmor
