// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/FileDescriptor.h"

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

class ErrorOutput;

// A player started on a station, in a session of its own, so that it plays
// on when the launcher ends. It reads nothing and its output goes nowhere.
// Its error output is read in its first seconds, and the last of it kept, to
// tell why it ended if it ends then; after that it goes nowhere either. It is
// watched until it ends.
//
// Starting one leaves SIGPIPE ignored in the launcher, so that the player
// inherits it: see ignoreBrokenPipes() for why.
class PlayerProcess : public QObject
{
    Q_OBJECT
public:
    // A player that cannot have its stream (a server answering 404, a name
    // that does not resolve) gives up within a second or two.
    static constexpr std::chrono::seconds kEarlyEnd{3};

    // The program is a path: a bare name, one not found on PATH, is
    // reported as not found, never looked for in the working folder.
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

    QString program_;
    QStringList arguments_;
    pid_t pid_ = -1;
    bool running_ = false;
    FileDescriptor exitWatch_;
    std::unique_ptr<QSocketNotifier> exitNotifier_;
    QTimer exitPoll_;
    std::unique_ptr<ErrorOutput> errors_;
    QTimer earlyWindow_;
};

} // namespace quelmor
