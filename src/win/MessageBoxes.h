// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>
#include <windows.h>

namespace quelmor::win {

// The caption of every message box: the title of this program file.
std::wstring applicationTitle();

// The boxes are modal to their owner, as Windows runs them: each returns
// when it is dismissed. Details, when there are any, are behind the box's
// "See details" (a task dialog's expanded text), or on a line of their own
// below the text where the system has no task dialogs.

// The exception display: the exception's text by the display rule, an error
// (stop) icon and one OK button.
void showException(HWND owner, const std::exception_ptr& error);

// A box with the text, no icon, one OK button, centred on the screen.
void showMessage(HWND owner, const std::string& text, const std::string& details = {});

// A warning box with the text and one OK button.
void showWarning(HWND owner, const std::string& text);

} // namespace quelmor::win
