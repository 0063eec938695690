// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/SettingsInstall.h"
#include "core/LauncherTexts.h"
#include "core/TerminalText.h"
#include "platform/Files.h"
#include "platform/windows/WideText.h"
#include "win/MainWindow.h"
#include "win/MessageBoxes.h"
#include "win/WindowsSurroundings.h"

// <windows.h> comes before the headers built on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <commctrl.h>
#include <shellapi.h>
// clang-format on
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quelmor;

constexpr std::string_view kInstallOption = "--install-settings";

constexpr const char* kHelp =
    "Brings the station catalogue up to date from its publisher, then shows a logo\n"
    "per station. A click on a logo, or Enter or Space on the framed one, plays\n"
    "that station; Tab and the arrow keys move the frame.\n"
    "\n"
    "The player is the first of:\n"
    "  1. the key player in %APPDATA%\\Quelmor\\quelmor.conf, a command line with %u\n"
    "     for the stream address, for example:\n"
    "       [General]\n"
    "       player=\"C:\\Program Files\\VideoLAN\\VLC\\vlc.exe\" %u\n"
    "  2. Windows Media Player (wmplayer.exe);\n"
    "  3. the program Windows opens playlists (.m3u) with.\n"
    "\n"
    "Files, looked for in this order:\n"
    "  distribute.url  the publisher's addresses and the grid: distribute.url in the\n"
    "                  working folder, else %APPDATA%\\Quelmor\\distribute.url\n"
    "  quelmor.ctl     the control file, kept beside the distribute.url in use\n"
    "  images\\         the logo cache: images\\ beside quelmor.exe when you may\n"
    "                  write there, else %LOCALAPPDATA%\\Quelmor\\images\n"
    "\n"
    "--install-settings SOURCE installs a publisher's distribute.url, a file or an\n"
    "http or https address, as %APPDATA%\\Quelmor\\distribute.url, after checking\n"
    "its six lines; --force replaces different settings already there.\n"
    "\n";

// A program of the GUI subsystem has no console of its own: what it writes
// goes to the console it was started from, when there is one and its
// standard handles lead nowhere else.
void attachToConsole()
{
    // A standard error handle that is already there, such as one redirected to a file, is left in
    // use. AttachConsole fails when the parent has no console, and then the streams stay as they
    // were.
    if (GetStdHandle(STD_ERROR_HANDLE) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

void printHelp()
{
    // These are the paths the window itself would use, since runWindow asks the same function.
    const CatalogueLocations locations = win::locateThisCatalogue();
    std::fwrite(kUsageLine.data(), 1, kUsageLine.size(), stdout);
    std::fputs(kHelp, stdout);
    std::fwrite(kExitStatusHelp.data(), 1, kExitStatusHelp.size(), stdout);
    std::fputs("\nFor this user in this folder:\n", stdout);
    std::printf("  settings file   %s%s\n  control file    %s\n  logo cache      %s\n",
                terminalText(locations.settingsFile).c_str(),
                fileExists(locations.settingsFile) ? "" : " (none: the start fails)",
                terminalText(locations.controlFile).c_str(),
                terminalText(locations.logoFolder).c_str());
}

// At most one of the two is set. An exit status means the answer has been given and the process
// ends; with neither set, the window opens.
struct CommandLine
{
    std::optional<int> exitStatus;
    std::optional<SettingsInstallRequest> install;
};

CommandLine readCommandLine(const std::vector<std::string>& arguments)
{
    // Help and version are looked for in a pass of their own, so they win over any mistake
    // elsewhere: "--bogus --help" prints the help, and so does "--install-settings --help".
    for (const std::string& argument : arguments)
        if (argument == "--version" || argument == "--help" || argument == "-h") {
            if (argument == "--version")
                std::fputs("quelmor " QUELMOR_VERSION "\n", stdout);
            else
                printHelp();
            // Output is buffered, so a failed write may show only at the flush; it then turns the
            // exit status into 1.
            return {std::fflush(stdout) == 0 ? 0 : 1, std::nullopt};
        }
    CommandLine line;
    bool forcing = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == kInstallOption) {
            // The next argument is taken as the value whatever it looks like, and ++i keeps the
            // loop from reading it again. So "--install-settings --force" names a source called
            // "--force". When the option is repeated, the last source wins.
            if (i + 1 == arguments.size())
                return {refuseCommandLine("option '" + argument + "' needs a value"), std::nullopt};
            line.install = SettingsInstallRequest{arguments[++i]};
        } else if (argument.starts_with(std::string(kInstallOption) + "=")) {
            // The option has 18 characters, so the value starts at index 19, after the equals
            // sign: "--install-settings=a.url" gives "a.url". Nothing after the sign gives an
            // empty source.
            line.install = SettingsInstallRequest{argument.substr(kInstallOption.size() + 1)};
        } else if (argument == "--force") {
            // Only noted here, since --force may stand before the option it belongs to; it is put
            // into the request after the loop.
            forcing = true;
        } else if (argument.starts_with('-')) {
            return {refuseCommandLine("unknown option '" + argument + "'"), std::nullopt};
        } else {
            return {refuseCommandLine("unexpected argument '" + argument + "'"), std::nullopt};
        }
    }
    if (forcing && !line.install)
        return {refuseCommandLine("--force goes with --install-settings"), std::nullopt};
    if (line.install)
        line.install->force = forcing;
    return line;
}

std::vector<std::string> argumentsOfThisProcess()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    // Word 0 is the program itself. If the split fails, words is null and the list stays empty,
    // which starts the window as if no arguments were given.
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(windows::utf8Text(words[i]));
    // The pointers and their texts are one block, freed by this single call, so each word is
    // converted to UTF-8 before it. LocalFree accepts null.
    LocalFree(words);
    return arguments;
}

// The thread's message loop until the window ends it; its status.
int runMessageLoop()
{
    MSG message;
    BOOL got = 0;
    // GetMessageW gives 0 for WM_QUIT but -1 for an error, so the test must be "> 0"; a plain
    // truth test would loop on the error.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // For WM_QUIT, wParam is the number given to PostQuitMessage, which becomes the process's exit
    // status.
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}

// Answered without a window.
int installSettings(const SettingsInstallRequest& request)
{
    const auto destination = userDistributionSettingsFile(win::surroundingsOfThisProcess());
    if (!destination) {
        logLine("no folder to install the settings in: %APPDATA% is not set");
        return 1;
    }
    // The install lives on this stack frame and must outlast the loop that waits for it, so the
    // loop is run before returning.
    SettingsInstall install(request, *destination, win::readSettingsSource);
    // PostQuitMessage reaches only the queue of the thread that calls it, so the callback has to
    // run on this thread. A status posted before the loop starts is not lost: it waits in the
    // queue.
    install.start([](int status) { PostQuitMessage(status); });
    return runMessageLoop();
}

int runWindow()
{
    // The optional lets the window be made inside the try, yet live on until the message loop has
    // ended.
    std::optional<win::MainWindow> window;
    try {
        window.emplace(win::locateThisCatalogue(), win::MainWindow::Options{});
        window->show(SW_SHOWNORMAL);
    } catch (...) {
        // Told twice: in the log for whoever started the program from a console, and in a box for
        // whoever did not.
        logLine(exceptionDisplayText(std::current_exception()));
        win::showException(nullptr, std::current_exception());
        return 1;
    }
    return runMessageLoop();
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // This comes before the arguments are read, because the help, the version and the refusals are
    // all written while reading them.
    attachToConsole();
    const CommandLine line = readCommandLine(argumentsOfThisProcess());
    if (line.exitStatus)
        return *line.exitStatus;
    // The window's thread: the shell, the task bar and WIC are COM's.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (line.install)
        return installSettings(*line.install);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    // The control classes must be registered before the window is made; an install has already
    // returned by now and needs none.
    InitCommonControlsEx(&controls);
    return runWindow();
}
