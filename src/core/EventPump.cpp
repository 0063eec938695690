/*
 * Lets pending events through at most once per interval, timed from the last round's end.
 */
#include "core/EventPump.h"

#include <QCoreApplication>

namespace quelmor {

EventPump::EventPump()
{
    sinceLast_.start();
}

void EventPump::pumpIfDue()
{
    if (sinceLast_.elapsed() < kInterval.count())
        return;
    QCoreApplication::processEvents();
    sinceLast_.restart();
}

} // namespace quelmor
