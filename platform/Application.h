#pragma once

#include <QApplication>

namespace quelmor {

// The application object. An exception that escapes an event handler is shown
// with the exception display, and the event loop goes on.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace quelmor
