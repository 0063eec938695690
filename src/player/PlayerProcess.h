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
// tell why it ended if it ends then; after that it goes nowhere either. A
// player that writes its messages to its standard output (mpv does, its
// errors included) has that read with them. It is
// watched until it ends. A live stream does not end by itself: a player that
// ends in its first seconds has failed, whatever its status, unless it is
// one that hands the stream to a window of its own already running.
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
    // How long a player asked to end may take before it is killed: long
    // enough to close its window and its connection to the sound server.
    static constexpr std::chrono::seconds kEndPatience{2};
    // The lines of its error output kept to tell why it ended at once: a
    // player says the cause a line or two before its last word.
    static constexpr qsizetype kLastLines = 8;

    enum class Handing
    {
        None,     // it plays the stream itself
        MayHandOn // it may hand the stream to its running window and end well
    };
    enum class Messages
    {
        OnErrorOutput, // its standard output is no business of the launcher's
        OnBothOutputs  // it says why it failed on its standard output
    };

    // The program is a path: a bare name, one not found on PATH, is
    // reported as not found, never looked for in the working folder.
    PlayerProcess(QString program, QStringList arguments, Handing handing = Handing::None,
                  Messages messages = Messages::OnErrorOutput, QObject* parent = nullptr);
    // The player goes on.
    ~PlayerProcess() override;

    // Starts the program; why, when it could not be started.
    std::optional<QString> start();

    bool isRunning() const { return running_; }
    const QString& program() const { return program_; }
    // Asks the player and whatever it started to quit (SIGTERM to its
    // process group), and kills them if it has not ended within
    // kEndPatience. ended() follows; an end asked for is no failure.
    void end();
    // Its end is asked for another way (a player told to quit through its
    // control socket): it is no failure, however soon it comes.
    void expectEnd() { ending_ = running_; }

signals:
    // It ended within kEarlyEnd, and not asked to: how (its status, when it
    // failed), with the last line it wrote to its error output, if any; and
    // the last lines it wrote there, for a player whose words say more.
    void failedEarly(const QString& why, const QStringList& lastLines);
    void ended();

private:
    void reap();

    QString program_;
    QStringList arguments_;
    Handing handing_;
    Messages messages_;
    pid_t pid_ = -1;
    bool running_ = false;
    bool ending_ = false;
    QTimer endPatience_;
    FileDescriptor exitWatch_;
    std::unique_ptr<QSocketNotifier> exitNotifier_;
    QTimer exitPoll_;
    std::unique_ptr<ErrorOutput> errors_;
    QTimer earlyWindow_;
};

} // namespace quelmor
