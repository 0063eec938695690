// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/LauncherTexts.h"

#include <QString>
#include <exception>
#include <string>

class QMessageBox;
class QWidget;

namespace quelmor {

// The caption of every message box: the title of this program file by
// applicationTitleOf().
QString applicationTitle();

// The boxes below return at once: the event loop goes on, and the box's
// finished() tells when it is dismissed. A box belongs to its parent's window
// and is modal to it (BoxModality): the window takes no input but its close
// and its keys while the box is open, and closing the window closes the box.
// A box deletes itself when dismissed, and goes with its parent. Details,
// when there are any, are behind the box's "Show Details..." button.

// An error box for the exception, with one OK button.
QMessageBox* showException(const std::exception_ptr& error, QWidget* parent = nullptr);

// A box with the text, no icon, one OK button, centred on the screen.
QMessageBox* showMessage(const std::string& text, QWidget* parent = nullptr,
                         const std::string& details = {});

// A warning box with the text and one OK button, over its parent.
QMessageBox* showWarning(const QString& text, QWidget* parent = nullptr);

} // namespace quelmor
