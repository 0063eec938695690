// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MpvLink.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quelmor {
namespace {

// The properties watched, by the ids mpv's property-change events carry.
constexpr qint64 kIdleProperty = 1;
constexpr qint64 kPauseProperty = 2;
constexpr qint64 kVolumeProperty = 3;
// The one question asked: whether the stream sounds already, for an mpv
// that was playing before the link was opened.
constexpr qint64 kPlaybackTimeRequest = 1;
// A message kept is one line of a message box.
constexpr qsizetype kShownMessage = 300;

// A key that is absent, or whose value is no string, gives an empty string, so handle() can
// compare the result without checking for the key first.
QString stringOf(const QJsonObject& message, const char* key)
{
    return message.value(QLatin1StringView(key)).toString();
}

} // namespace

MpvLink::MpvLink(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
    // One shot per failure: failedToConnect() starts the timer again as long as another attempt is
    // due.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MpvLink::connectNow);
    // readEvents() relies on this limit: a buffer filled to it without a line end marks a line
    // that is too long.
    socket_.setReadBufferSize(kLongestLine);
    connect(&socket_, &QLocalSocket::connected, this, &MpvLink::connected);
    connect(&socket_, &QLocalSocket::readyRead, this, &MpvLink::readEvents);
    connect(&socket_, &QLocalSocket::errorOccurred, this, &MpvLink::failedToConnect);
    connect(&socket_, &QLocalSocket::disconnected, this, &MpvLink::lose);
}

MpvLink::~MpvLink()
{
    socket_.disconnect(this);
}

void MpvLink::open(bool waitForSocket)
{
    waitForSocket_ = waitForSocket;
    // Started before the first attempt, because that attempt can fail at once and
    // failedToConnect() measures the patience from here.
    sinceOpen_.start();
    connectNow();
}

void MpvLink::connectNow()
{
    // An attempt is only possible from an unconnected socket, so whatever the last one left is
    // dropped first.
    socket_.abort();
    socket_.connectToServer(socketPath_);
}

void MpvLink::connected()
{
    // Set before the commands below, since send() drops everything while the link is not open.
    open_ = true;
    send({QStringLiteral("observe_property"), kIdleProperty, QStringLiteral("idle-active")});
    send({QStringLiteral("observe_property"), kPauseProperty, QStringLiteral("pause")});
    send({QStringLiteral("observe_property"), kVolumeProperty, QStringLiteral("volume")});
    // Warnings too: FFmpeg tells an HTTP error as one.
    send({QStringLiteral("request_log_messages"), QStringLiteral("warn")});
    send({QStringLiteral("get_property"), QStringLiteral("playback-time")}, kPlaybackTimeRequest);
    QMetaObject::invokeMethod(
        this, [this] { emit opened(true); }, Qt::QueuedConnection);
}

void MpvLink::failedToConnect()
{
    // The socket reports a failed attempt and a later break by the same signal; `open_` tells them
    // apart.
    if (open_)
        return lose();
    if (told_)
        return;
    // The time is checked only when an attempt fails: a failure at 4990 ms still brings one more
    // attempt 50 ms later, and a failure of that one is final.
    if (waitForSocket_ && sinceOpen_.elapsed() < std::chrono::milliseconds(kOpenPatience).count()) {
        retry_.start(kRetryInterval);
        return;
    }
    told_ = true;
    QMetaObject::invokeMethod(
        this, [this] { emit opened(false); }, Qt::QueuedConnection);
}

void MpvLink::lose()
{
    if (!open_)
        return;
    // Cleared before abort(), which can report the disconnection and so call lose() again; that
    // inner call then returns early, and closed() is emitted once.
    open_ = false;
    socket_.abort();
    emit closed();
}

void MpvLink::readEvents()
{
    // `open_` is tested again for each line, as handling one can end the link. A line that is no
    // JSON object becomes an empty one, which handle() passes over.
    while (open_ && socket_.canReadLine())
        handle(QJsonDocument::fromJson(socket_.readLine()).object());
    // The buffer is full and holds no whole line: this is no mpv.
    if (open_ && socket_.bytesAvailable() >= kLongestLine)
        lose();
}

void MpvLink::handle(const QJsonObject& message)
{
    // Events carry no request_id, which reads as 0 and so never matches. An error in the answer
    // means there is no playback time yet; playback-restart tells of the start later.
    if (message.value(QStringLiteral("request_id")).toInteger() == kPlaybackTimeRequest) {
        if (stringOf(message, "error") == QStringLiteral("success"))
            emit started();
        return;
    }
    const QString event = stringOf(message, "event");
    if (event == QStringLiteral("start-file")) {
        lastEntry_ = message.value(QStringLiteral("playlist_entry_id")).toInteger();
        activeSeen_ = true;
        // Messages of the entry before must not explain a failure of this one.
        messages_.clear();
    } else if (event == QStringLiteral("playback-restart")) {
        emit started();
    } else if (event == QStringLiteral("log-message")) {
        messages_.append(stringOf(message, "text").trimmed().left(kShownMessage));
        if (messages_.size() > kKeptMessages)
            messages_.removeFirst();
    } else if (event == QStringLiteral("end-file")) {
        const QString reason = stringOf(message, "reason");
        // A stream replaced by the next, or by what it redirects to, did
        // not end for the user.
        if (reason == QStringLiteral("stop") || reason == QStringLiteral("redirect"))
            return;
        emit ended(message.value(QStringLiteral("playlist_entry_id")).toInteger(), reason,
                   stringOf(message, "file_error"), messages_);
    } else if (event == QStringLiteral("property-change")) {
        const QJsonValue data = message.value(QStringLiteral("data"));
        switch (message.value(QStringLiteral("id")).toInteger()) {
        case kIdleProperty:
            // Seen idle before it ever played, mpv has not begun yet.
            if (!data.toBool())
                activeSeen_ = true;
            else if (activeSeen_)
                emit idle();
            break;
        case kPauseProperty:
            // A property without a value comes without usable data, and is not taken for "not
            // paused".
            if (data.isBool())
                emit pausedChanged(data.toBool());
            break;
        case kVolumeProperty:
            if (data.isDouble())
                emit volumeChanged(data.toDouble());
            break;
        default:
            break;
        }
    }
}

void MpvLink::send(const QJsonArray& command, qint64 requestId)
{
    if (!open_)
        return;
    QJsonObject message{{QStringLiteral("command"), command}};
    // An id of 0 stands for an answer nobody looks at, and is left out.
    if (requestId != 0)
        message.insert(QStringLiteral("request_id"), requestId);
    // mpv reads one command per line, so the JSON must be compact: setVolume(50) writes
    // {"command":["set_property","volume",50]} and a line end.
    socket_.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void MpvLink::stop()
{
    // The entry then ends with the reason "stop", which handle() does not pass on as ended().
    send({QStringLiteral("stop")});
}

void MpvLink::setPaused(bool paused)
{
    // Nothing is noted here: the new state comes back from mpv as a property change, and
    // pausedChanged() tells it.
    send({QStringLiteral("set_property"), QStringLiteral("pause"), paused});
}

void MpvLink::setVolume(double percent)
{
    send({QStringLiteral("set_property"), QStringLiteral("volume"), percent});
}

} // namespace quelmor
