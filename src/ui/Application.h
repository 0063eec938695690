#pragma once

#include <QApplication>

namespace quelmor {

// The application object. An exception that escapes an event handler is shown
// with the exception display, and the event loop goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace quelmor
