// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/SessionBus.h"

#include <QDBusPendingCall>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <chrono>
#include <csignal>
#include <sys/prctl.h>

namespace {

// The session configuration that Debian's dbus-session-bus-common installs
// (dbus-daemon depends on it).
const char* const kSessionConfig = "/usr/share/dbus-1/session.conf";

// dbus-daemon prints its address within milliseconds; a machine loaded by a
// parallel build or the sanitizer may take a few seconds, and a daemon that
// does not answer must fail the test rather than hang it.
constexpr std::chrono::milliseconds kStartPatience{10'000};

// Killed, the daemon ends at once; this only bounds the wait for its exit.
constexpr int kStopPatienceMs = 5'000;

} // namespace

SessionBus::SessionBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon is not on the PATH: install the Debian package "
                                "dbus-daemon (scripts/setup.sh does)");
        return;
    }
    const QString config = QString::fromLatin1(kSessionConfig);
    if (!QFileInfo::exists(config)) {
        error_ = config + QStringLiteral(" is missing: install the Debian package dbus-daemon");
        return;
    }
    if (!folder_.isValid()) {
        error_ =
            QStringLiteral("no temporary folder for the bus's socket: ") + folder_.errorString();
        return;
    }

    // A test that aborts (a failed sanitizer check, a crash) never runs this
    // object's destructor; the kernel then ends the daemon with it.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon_.setProgram(program);
    daemon_.setArguments(
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
         QStringLiteral("--nosyslog"),
         QStringLiteral("--address=unix:path=") + folder_.filePath(QStringLiteral("bus")),
         QStringLiteral("--print-address=1")});
    daemon_.start();

    // The address is printed once the daemon listens.
    const bool answered = QTest::qWaitFor(
        [this] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; },
        static_cast<int>(kStartPatience.count()));
    if (daemon_.canReadLine()) {
        address_ = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
        return;
    }
    const QString said = QString::fromLocal8Bit(daemon_.readAllStandardError()).trimmed();
    if (!answered)
        error_ =
            QStringLiteral("dbus-daemon gave no address within %1 ms").arg(kStartPatience.count()) +
            (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
    else
        error_ = QStringLiteral("dbus-daemon ended without an address: ") +
                 (said.isEmpty() ? daemon_.errorString() : said);
}

SessionBus::~SessionBus()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.kill();
    daemon_.waitForFinished(kStopPatienceMs);
}

QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call)
{
    // An answer comes within milliseconds; a loaded machine may take seconds.
    constexpr int kPatienceMs = 10'000;
    QDBusPendingCall pending = connection.asyncCall(call, kPatienceMs);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, kPatienceMs + 1'000))
        return call.createErrorReply(QDBusError::Timeout, QStringLiteral("no answer"));
    return pending.reply();
}
