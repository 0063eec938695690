#include "ui/Application.h"

#include "ui/MessageBoxes.h"

namespace quelmor {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program ends when it is asked to terminate and the running handler
    // has returned, not merely because its window was closed.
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
