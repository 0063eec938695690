/*
 * Watches direct child widgets through an event filter and raises the minimum size to the furthest
 * right and bottom edges seen, which makes a resizable scroll area offer bars.
 */
#include "AutoScrollClient.h"

#include <QChildEvent>

namespace quelmor {

void AutoScrollClient::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool AutoScrollClient::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (auto* child = qobject_cast<QWidget*>(watched); child && child->parent() == this)
            takeIn(child->geometry());
        break;
    default:
        break;
    }
    return false;
}

void AutoScrollClient::takeIn(const QRect& geometry)
{
    // With a minimum width of 350, a child at x 300 and 80 wide raises it to 380; one ending at
    // 320 changes nothing.
    const QSize needed(std::max(minimumWidth(), geometry.x() + geometry.width()),
                       std::max(minimumHeight(), geometry.y() + geometry.height()));
    if (needed != minimumSize())
        setMinimumSize(needed);
}

} // namespace quelmor
