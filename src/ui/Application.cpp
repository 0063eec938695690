#include "ui/Application.h"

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
        showException(std::current_exception());
        return false;
    }
}

} // namespace quelmor
