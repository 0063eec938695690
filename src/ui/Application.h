// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

namespace quelmor {

// The application object. An exception that escapes an event handler is shown
// with the exception display, over the window in front, and the event loop
// goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // An exception escaped an event handler and was shown.
    bool hasShownError() const { return errorShown_; }

private:
    static QWidget* frontWindow();

    bool errorShown_ = false;
};

} // namespace quelmor
