// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/FileDescriptor.h"

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace quelmor {

// SIGTERM (the desktop's logout, a service manager) and SIGINT (Ctrl+C in the
// terminal) as an event: received() comes from the event loop, so the program
// ends as a close does, abandoning its transfers and removing their partial
// files, instead of dying where it stands. One at a time; the signals' default
// comes back when it goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

signals:
    void received();

private:
    void drain();

    FileDescriptor readEnd_;
    FileDescriptor writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quelmor
