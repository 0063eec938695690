// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/WindowStart.h"

#include "support/EventLoop.h"
#include "ui/MainWindow.h"
#include "ui/StatusLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

using quelmor::MainWindow;

// Drives a main window until its phase shows the start is over, or through the application's whole
// event loop, and records what its status label paints.
bool runStart(MainWindow& window, std::chrono::milliseconds patience)
{
    window.show();
    return runEventsUntil(
        [&] {
            return window.phase() == MainWindow::Phase::Ready ||
                   window.phase() == MainWindow::Phase::StartFailed;
        },
        patience);
}

bool runProgram(MainWindow& window, std::chrono::milliseconds patience)
{
    bool timedOut = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        // Makes exec() return when the window has not ended the loop itself; the flag tells the
        // two ends apart.
        QCoreApplication::quit();
    });
    watchdog.start(patience);
    window.show();
    QCoreApplication::exec();
    return !timedOut;
}

QLabel& statusLabelOf(const MainWindow& window)
{
    return *window.findChild<quelmor::StatusLabel*>();
}

PaintedTexts::PaintedTexts(QLabel& label)
{
    label.installEventFilter(this);
}

bool PaintedTexts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        lastPaint = std::chrono::steady_clock::now();
        const auto text = static_cast<QLabel*>(watched)->text().toStdString();
        // Only the last text is compared: paints of A, A, B, A leave A, B, A.
        if (texts.empty() || texts.back() != text)
            texts.push_back(text);
    }
    // The label must still get the event, or it would not paint.
    return false;
}
