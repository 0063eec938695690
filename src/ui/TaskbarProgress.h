// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace quelmor {

// The launcher's progress on its entry in the desktop's task bar or dock, for
// the desktops that show one: KDE Plasma's task manager, Dash to Dock and
// Ubuntu Dock, Plank. They all listen on the session bus for the
// com.canonical.Unity.LauncherEntry signal Update(app_uri, properties), which
// names the entry by its menu entry file. Only signals are sent: nothing
// here waits for the bus, and without a bus nothing happens at all.
class TaskbarProgress : public QObject
{
    Q_OBJECT
public:
    // A logo phase can report thousands of steps a second, and every signal is
    // a message to every listener on the bus; a bar drawn a few pixels long
    // shows no more than ten changes a second.
    static constexpr std::chrono::milliseconds kMinInterval{100};

    // The desktop entry id is the menu entry file's name without ".desktop",
    // as QGuiApplication::desktopFileName() gives it; an id that ends in
    // ".desktop" is taken as well. With an empty id there is no entry to
    // address and nothing is sent.
    TaskbarProgress(QDBusConnection connection, const QString& desktopEntryId,
                    QObject* parent = nullptr);
    // Clears the entry if it still shows progress: a bar left at 80 % on a
    // program that has ended or closed its window would be a lie.
    ~TaskbarProgress() override;

    // Shows done of total (0 to 1, a total of 0 or less being all done). Sent
    // at once when nothing was sent for kMinInterval, or when done reaches
    // total; otherwise the value waits until kMinInterval has passed, and a
    // later value takes its place.
    void setProgress(qint64 done, qint64 total);

    // Hides the progress at once; a value still waiting is dropped.
    void clear();

private:
    bool canSend() const;
    void sendProgress(double fraction);
    void send(const QVariantMap& properties);

    QDBusConnection connection_;
    QString appUri_;
    QString objectPath_;
    QElapsedTimer sinceSent_;
    QTimer nextSend_;
    std::optional<double> waiting_;
    bool shown_ = false;
};

} // namespace quelmor
