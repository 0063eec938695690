#pragma once

#include <QString>
#include <exception>
#include <string>

namespace quelmor {

// The caption of every message box: the executable's file name without its
// folder and without everything from its first ".", every character after the
// first in lower case.
QString applicationTitle();
QString applicationTitleFor(const QString& executablePath);

// The text the exception display shows: the message of one of our exceptions
// with "." appended when it is not empty and its last character sorts after
// "."; an exception that is not ours shows an empty text.
std::string exceptionDisplayText(const std::exception_ptr& error);

// Shows an exception in a modal error box with one OK button.
void showException(const std::exception_ptr& error);

// A modal box with the text, no icon, one OK button, centred on the screen.
void showMessage(const std::string& text);

} // namespace quelmor
