// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/FileDescriptor.h"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>
#include <string>

namespace quelmor {

// One launcher per catalogue in a session, as desktop programs are one per
// document: the first start with a settings file holds a lock named after
// that file's path, and listens on a local socket of the same name; a second
// start with the same file finds the lock held, asks the first to bring its
// window forward, and ends. A start with another settings file, or two
// launchers of different users, never meet. The lock is the system's
// (flock), so a launcher that was killed holds none.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    // The first may still be starting: it listens within milliseconds of its
    // start, and answers from its event loop, which a loaded machine turns
    // late.
    static constexpr std::chrono::seconds kAnswerPatience{5};

    enum class Claim
    {
        First,      // this start is the catalogue's launcher
        HandedOver, // the launcher already running brings its window forward
        Unguarded   // no lock could be had, or its holder did not answer
    };

    // `folder` is the launcher's own, which only this user may enter; empty
    // when there is none, and then nothing is guarded.
    InstanceGuard(const QString& folder, const std::string& settingsFile,
                  QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Blocks for at most kAnswerPatience, before the program has a window.
    Claim claim();

    // The names the settings file's launcher goes by: lock and socket.
    const QString& lockPath() const { return lockPath_; }
    const QString& socketPath() const { return socketPath_; }

signals:
    // A second start asks for the window.
    void forwardAsked();

private:
    bool handOver();
    void answer();

    QString lockPath_;
    QString socketPath_;
    FileDescriptor lock_;
    QLocalServer server_;
};

} // namespace quelmor
