// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayCheck.h"

#include "core/TerminalText.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace quelmor {
namespace {

// The platforms that need a display server; any other (offscreen, vnc, a
// framebuffer) is Qt's to judge.
bool needsDisplayServer(const QByteArray& platform)
{
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

std::string displayVariables()
{
    const auto value = [](const char* name) {
        const QByteArray text = qgetenv(name);
        return text.isEmpty() ? std::string("unset") : "\"" + text.toStdString() + "\"";
    };
    return "DISPLAY is " + value("DISPLAY") + ", WAYLAND_DISPLAY is " + value("WAYLAND_DISPLAY");
}

QtMessageHandler previousHandler = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // Qt's own text sends the user to reinstall the program; what is
        // missing is the display.
        logLine("cannot open the display (" + displayVariables() +
                "): is the desktop session running, and may this user use it?");
        std::_Exit(1);
    }
    // A message may carry text from outside, a display's name for one.
    const QString shown = QString::fromStdString(terminalText(message.toStdString()));
    if (previousHandler)
        previousHandler(type, context, shown);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, shown)));
}

} // namespace

std::optional<std::string> missingDisplay()
{
    if (!needsDisplayServer(qgetenv("QT_QPA_PLATFORM")))
        return std::nullopt;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    return "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set; start "
           "quelmor from a desktop session";
}

PlatformFailureGuard::PlatformFailureGuard()
{
    previousHandler = qInstallMessageHandler(onQtMessage);
}

PlatformFailureGuard::~PlatformFailureGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

} // namespace quelmor
