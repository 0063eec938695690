#include "ui/Application.h"

#include "core/TerminalText.h"
#include "ui/MessageBoxes.h"

namespace quelmor {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The window decides when the program ends: when it is closed, and after
    // the failure message.
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        errorShown_ = true;
        logLine(exceptionDisplayText(std::current_exception()));
        showException(std::current_exception(), activeWindow());
        return false;
    }
}

} // namespace quelmor
