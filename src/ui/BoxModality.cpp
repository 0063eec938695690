// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BoxModality.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace quelmor {
namespace {

// What a user does to a window with the mouse, the keyboard, a pen or a
// finger; a close is no part of it. Shortcuts are not either: they are read
// before a key reaches any window, and the window's own must keep working.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

} // namespace

BoxModality::BoxModality(QDialog& box, QWidget& window) : QObject(&box), box_(box), window_(window)
{
    box.addActions(window.actions());
    // The platform's input reaches the window's QWindow first, and what the
    // program sends itself goes straight to a widget: both pass here.
    qApp->installEventFilter(this);
}

bool BoxModality::eventFilter(QObject* watched, QEvent* event)
{
    // A box that was answered waits only to be deleted.
    if (!box_.isVisible())
        return false;
    const QEvent::Type type = event->type();
    if (watched == &window_ && type == QEvent::Hide && !event->spontaneous()) {
        // The window was closed, or hidden by the program: a box over nothing
        // would only wait for an answer no one asks for.
        box_.reject();
        return false;
    }
    const auto* widget = qobject_cast<QWidget*>(watched);
    const bool inWindow = widget ? widget->window() == &window_ : watched == window_.windowHandle();
    if (!inWindow)
        return false;
    if (type == QEvent::FocusIn && !widget) {
        bringBoxForward();
        return false;
    }
    if (!isUserInput(type))
        return false;
    if (isPress(type))
        bringBoxForward();
    return true;
}

void BoxModality::bringBoxForward()
{
    box_.raise();
    box_.activateWindow();
}

} // namespace quelmor
