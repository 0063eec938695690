// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileDescriptor.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;

namespace quelmor {

// A player started on a station, in a session of its own, so that it plays
// on when the launcher ends. It reads nothing and its output goes nowhere,
// but what it writes to its error output in its first seconds is kept, to
// tell why it ended if it ends then. It is watched until it ends.
class PlayerProcess : public QObject
{
    Q_OBJECT
public:
    // A player that cannot have its stream (a server answering 404, a name
    // that does not resolve) gives up within a second or two.
    static constexpr std::chrono::seconds kEarlyEnd{3};

    PlayerProcess(QString program, QStringList arguments, QObject* parent = nullptr);
    // The player goes on.
    ~PlayerProcess() override;

    // Starts the program; why, when it could not be started.
    std::optional<QString> start();

    bool isRunning() const { return running_; }
    // Asks the player to quit.
    void terminate();

signals:
    // It ended within kEarlyEnd with a failing status: the status, and the
    // last line it wrote to its error output, if any.
    void failedEarly(const QString& why);
    void ended();

private:
    void reap();
    QString lastErrorLine() const;

    QString program_;
    QStringList arguments_;
    pid_t pid_ = -1;
    bool running_ = false;
    FileDescriptor exitWatch_;
    std::unique_ptr<QSocketNotifier> exitNotifier_;
    QTimer exitPoll_;
    FileDescriptor errors_;
    QTimer earlyWindow_;
};

} // namespace quelmor
