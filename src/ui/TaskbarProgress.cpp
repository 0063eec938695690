// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TaskbarProgress.h"

#include <QDBusMessage>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace quelmor {
namespace {

QString interfaceName()
{
    return QStringLiteral("com.canonical.Unity.LauncherEntry");
}

QString appUriFor(const QString& desktopEntryId)
{
    if (desktopEntryId.isEmpty())
        return {};
    const QLatin1StringView suffix(".desktop");
    return QStringLiteral("application://") + desktopEntryId +
           (desktopEntryId.endsWith(suffix) ? QString() : QString(suffix));
}

// The listeners subscribe to the interface and member from any sender at any
// object path (Plasma connects with an empty service and path, the GNOME docks
// and Plank subscribe with a null path), so any valid path reaches them. The
// path is libunity's, /com/canonical/unity/launcherentry/ and GLib's
// g_str_hash of the app URI, so that tools such as dbus-monitor show the
// launcher's signals like every other program's, and two programs' paths
// differ.
QString objectPathFor(const QString& appUri)
{
    std::uint32_t hash = 5381;
    for (const char c : appUri.toUtf8()) // g_str_hash adds each byte as a signed char
        hash = hash * 33 + static_cast<std::uint32_t>(static_cast<signed char>(c));
    return QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(hash);
}

double fractionOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 1.0; // nothing to do is all done, and no division by zero reaches a dock
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

} // namespace

TaskbarProgress::TaskbarProgress(QDBusConnection connection, const QString& desktopEntryId,
                                 QObject* parent)
    : QObject(parent), connection_(std::move(connection)), appUri_(appUriFor(desktopEntryId)),
      objectPath_(objectPathFor(appUri_))
{
    nextSend_.setSingleShot(true);
    connect(&nextSend_, &QTimer::timeout, this, [this] {
        if (waiting_)
            sendProgress(*std::exchange(waiting_, std::nullopt));
    });
}

TaskbarProgress::~TaskbarProgress()
{
    if (shown_)
        clear();
}

void TaskbarProgress::setProgress(qint64 done, qint64 total)
{
    if (!canSend())
        return;
    const double fraction = fractionOf(done, total);
    const auto sinceSent =
        std::chrono::milliseconds(sinceSent_.isValid() ? sinceSent_.elapsed() : 0);
    // The end of a phase is shown at once: the window may close right after it.
    if (done >= total || !sinceSent_.isValid() || sinceSent >= kMinInterval) {
        nextSend_.stop();
        waiting_.reset();
        sendProgress(fraction);
        return;
    }
    waiting_ = fraction;
    if (!nextSend_.isActive())
        nextSend_.start(kMinInterval - sinceSent);
}

void TaskbarProgress::clear()
{
    if (!canSend())
        return;
    nextSend_.stop();
    waiting_.reset();
    send({{QStringLiteral("progress-visible"), false}});
    shown_ = false;
}

// Checked at every call, as the bus may go away while the launcher runs; a
// connection that is not connected would only record an error for each send.
bool TaskbarProgress::canSend() const
{
    return !appUri_.isEmpty() && connection_.isConnected();
}

void TaskbarProgress::sendProgress(double fraction)
{
    send({{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
    shown_ = true;
}

void TaskbarProgress::send(const QVariantMap& properties)
{
    QDBusMessage update =
        QDBusMessage::createSignal(objectPath_, interfaceName(), QStringLiteral("Update"));
    update << appUri_ << properties;
    // Queued for the connection's own thread; a failure to send is no reason
    // to trouble the user, the entry simply shows no progress.
    connection_.send(update);
    sinceSent_.start();
}

} // namespace quelmor
