// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>

namespace quelmor {

// A standing connection to the mpv that plays the station, through its
// control socket: it hears what becomes of the stream (it started, it ended
// and why, mpv went idle or away, it was paused, its volume) and passes on
// what the user asks (stop, pause, volume). Switching mpv to the next
// station is MpvSwitch's, on a connection of its own.
class MpvLink : public QObject
{
    Q_OBJECT
public:
    // A new mpv opens its socket some milliseconds after its start, more on
    // a loaded machine; one that has none by then has none at all.
    static constexpr std::chrono::seconds kOpenPatience{5};
    static constexpr std::chrono::milliseconds kRetryInterval{50};
    // mpv's messages kept since the stream began to load: the cause of a
    // failure is among the last few.
    static constexpr qsizetype kKeptMessages = 8;
    // The longest line read. mpv's events and messages are a few hundred
    // bytes; a longer line is no event of mpv's.
    static constexpr qint64 kLongestLine = 64 * 1024;

    explicit MpvLink(QString socketPath, QObject* parent = nullptr);
    // The socket, closed as it goes, would tell of it to what is gone by then.
    ~MpvLink() override;

    // Connects: once, or, for an mpv just started, again and again until
    // kOpenPatience has passed. opened() tells how it went, always from the
    // event loop.
    void open(bool waitForSocket);
    bool isOpen() const { return open_; }
    const QString& socketPath() const { return socketPath_; }
    // The playlist entry mpv began to load last; 0 when none was seen.
    qint64 lastEntry() const { return lastEntry_; }

    void stop();
    void setPaused(bool paused);
    // mpv's volume, 100 for the stream as it comes.
    void setVolume(double percent);

signals:
    void opened(bool open);
    // The entry being played began to sound.
    void started();
    // An entry ended other than by being replaced: mpv's reason ("eof",
    // "error", "quit"), its file_error, and its last messages.
    void ended(qint64 entry, const QString& reason, const QString& fileError,
               const QStringList& messages);
    // mpv plays nothing any more, and waits.
    void idle();
    void pausedChanged(bool paused);
    void volumeChanged(double percent);
    // mpv went, or the connection broke, after it had been opened.
    void closed();

private:
    void connectNow();
    void connected();
    void failedToConnect();
    void readEvents();
    void handle(const class QJsonObject& message);
    void send(const QJsonArray& command, qint64 requestId = 0);
    void lose();

    QString socketPath_;
    QLocalSocket socket_;
    QElapsedTimer sinceOpen_;
    QTimer retry_;
    bool waitForSocket_ = false;
    bool open_ = false;
    bool told_ = false;
    bool activeSeen_ = false;
    qint64 lastEntry_ = 0;
    QStringList messages_;
};

} // namespace quelmor
