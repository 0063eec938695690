// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QDialog;
class QWidget;

namespace quelmor {

// Makes a message box, or another dialog, modal to the window it belongs over, short of Qt's own
// modality: Qt drops the close a window manager sends to a window that a
// modal box blocks, and the window's keys are dead while the box has the
// focus, so the window could not be closed, with its button or Ctrl+Q, while
// a box was open. Here the window keeps its close; while the box is open the
// window takes no other input from the user, and a click on the window or its
// activation brings the box to the front. The window's own keys work in the
// box as well, and the box is closed when its window is.
//
// Lives as a child of the box, which lives in its window.
class BoxModality : public QObject
{
public:
    BoxModality(QDialog& box, QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringBoxForward();

    QDialog& box_;
    QWidget& window_;
};

} // namespace quelmor
