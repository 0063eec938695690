// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus session bus of the test's own: dbus-daemon with the system's session
// configuration, listening on a socket in a temporary folder, so that a test
// never reaches the user's desktop session. The daemon is killed when this
// object goes, and also when the test process dies first.
class SessionBus
{
public:
    SessionBus();
    ~SessionBus();

    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // The address to give QDBusConnection::connectToBus; empty when the bus
    // did not start.
    const QString& address() const { return address_; }
    // Why the bus did not start, for the test's failure message.
    const QString& error() const { return error_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString error_;
};

// Calls a method on the bus and waits for the answer while the event loop
// runs, so that an object of the test's own process can answer it; an error
// message when none came within a few seconds.
QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call);
