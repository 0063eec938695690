// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds patience)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(patience);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || deadline.hasExpired())
            QCoreApplication::exit(0);
    });
    // Often enough not to slow the test, seldom enough to leave the loop idle.
    check.start(std::chrono::milliseconds(1));
    // The application's own loop: once a program's run has ended with
    // quit(), Qt lets no other event loop run until this one starts again.
    QCoreApplication::exec();
    return done();
}

void runEventsFor(std::chrono::milliseconds time)
{
    const QDeadlineTimer deadline(time);
    runEventsUntil([&] { return deadline.hasExpired(); }, time + std::chrono::seconds(1));
}
