/*
 * Shows the main window, runs the event loop and reports exceptions that reach it.
 */
#include "Application.h"
#include "MainForm.h"
#include "MessageBoxes.h"

int main(int argc, char** argv)
{
    // Built outside the try, so it outlives the form and still exists in the handler.
    quelmor::TApplication app(argc, argv);
    try {
        quelmor::TForm1 form;
        quelmor::Form1 = &form;
        form.show();
        app.exec();
        quelmor::Form1 = nullptr;
    } catch (...) {
        quelmor::showException(std::current_exception());
    }
    return 0;
}
