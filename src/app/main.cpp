#include "catalogue/CatalogueLocations.h"
#include "core/Files.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

#include <QMessageBox>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

constexpr const char* kHelp =
    "Usage: quelmor [--help] [--version]\n"
    "Brings the station catalogue up to date from its publisher, then shows a logo\n"
    "per station. A click on a logo, or Enter or Space on the focused one, plays\n"
    "that station; Tab and the arrow keys move the focus.\n"
    "\n"
    "The player is the first of:\n"
    "  1. the program $QUELMOR_PLAYER names, given the stream URL;\n"
    "  2. the key player in $XDG_CONFIG_HOME/quelmor/quelmor.conf, a command line as\n"
    "     a menu entry's Exec key writes it, %u for the URL, for example:\n"
    "       [General]\n"
    "       player=mpv --no-video %u\n"
    "  3. mpv, vlc, celluloid or mplayer, the first on PATH: the next station plays\n"
    "     in the same player window;\n"
    "  4. the desktop's player, through xdg-open on a playlist of the station.\n"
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
    "For this user in this folder:\n";

void printHelp()
{
    const auto locations = quelmor::locateCatalogue(quelmor::Surroundings::ofThisProcess());
    std::fputs(kHelp, stdout);
    std::printf("  settings file   %s%s\n  control file    %s\n  logo cache      %s\n",
                locations.settingsFile.c_str(),
                quelmor::fileExists(locations.settingsFile) ? "" : " (none: the start fails)",
                locations.controlFile.c_str(), locations.logoFolder.c_str());
}

// Options that only print something and end the program. They are answered
// before the application object exists, so they need no display.
std::optional<int> answerInformationOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version")
            std::fputs("quelmor " QUELMOR_VERSION "\n", stdout);
        else if (argument == "--help" || argument == "-h")
            printHelp();
        else
            continue;
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto status = answerInformationOption(argc, argv))
        return *status;
    // Qt's own event dispatcher rather than GLib's, which wakes itself each
    // time a socket is watched or let go: an update of thousands of logos
    // makes as many connections, and paid for it in a tenth of its time.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    quelmor::Application app(argc, argv);
    // The id by which a Wayland desktop finds the window's menu entry, and so
    // its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELMOR_APP_ID));
    try {
        quelmor::MainWindow window(
            quelmor::locateCatalogue(quelmor::Surroundings::ofThisProcess()));
        window.show();
        app.exec();
    } catch (...) {
        QObject::connect(quelmor::showException(std::current_exception()), &QDialog::finished, &app,
                         [] { QCoreApplication::quit(); });
        app.exec();
    }
    return 0;
}
