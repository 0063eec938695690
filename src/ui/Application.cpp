// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Application.h"

#include "core/TerminalText.h"
#include "ui/MessageBoxes.h"

#include <QWidget>

namespace quelmor {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The window decides when the program ends: when it is closed, and after
    // the failure message.
    setQuitOnLastWindowClosed(false);
}

// The window a box belongs over: the active one, else the first shown.
QWidget* Application::frontWindow()
{
    if (QWidget* active = activeWindow())
        return active;
    for (QWidget* widget : topLevelWidgets())
        if (widget->isVisible() && !widget->inherits("QDialog"))
            return widget;
    return nullptr;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        errorShown_ = true;
        logLine(exceptionDisplayText(std::current_exception()));
        showException(std::current_exception(), frontWindow());
        return false;
    }
}

} // namespace quelmor
