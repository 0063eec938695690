// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MpvSwitch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quelmor {
namespace {

// Each switch has a connection of its own: one id tells its answer from the
// events mpv sends to every client.
constexpr qint64 kRequestId = 1;
// The longest line read from the socket. mpv's answer to a loadfile and its
// events are a few hundred bytes; a longer line is no answer.
constexpr qint64 kLongestLine = 64 * 1024;

// A value in mpv's list of options, whatever it holds: its length in bytes
// between percent signs, then the value, so that a comma or a quote in a
// station's name ends nothing.
QString quoted(const QString& value)
{
    return u'%' + QString::number(value.toUtf8().size()) + u'%' + value;
}

} // namespace

QString mpvEntryOptions(const MpvLook& look)
{
    // mpv splits a list of files at a colon, which would make two of one
    // path; such a logo is left out. An empty list shows no picture, where
    // the last station's would otherwise stay.
    const QString coverArt = look.coverArt.contains(u':') ? QString() : look.coverArt;
    return QStringLiteral("force-media-title=") + quoted(look.title) +
           QStringLiteral(",cover-art-files=") + quoted(coverArt);
}

MpvSwitch::MpvSwitch(QString socketPath, QString url, MpvLook look, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), url_(std::move(url)),
      look_(std::move(look))
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(false); });
    socket_.setReadBufferSize(kLongestLine);
    connect(&socket_, &QLocalSocket::connected, this, &MpvSwitch::send);
    connect(&socket_, &QLocalSocket::readyRead, this, &MpvSwitch::readAnswers);
    connect(&socket_, &QLocalSocket::errorOccurred, this, [this] { finish(false); });
    connect(&socket_, &QLocalSocket::disconnected, this, [this] { finish(false); });
}

// The socket, closed as it goes, would tell of it to what is gone by then.
MpvSwitch::~MpvSwitch()
{
    socket_.disconnect(this);
}

void MpvSwitch::start()
{
    deadline_.start(kAnswerTime);
    socket_.connectToServer(socketPath_);
}

void MpvSwitch::send()
{
    const QJsonObject command{
        {QStringLiteral("command"), QJsonArray{QStringLiteral("loadfile"), url_,
                                               QStringLiteral("replace"), mpvEntryOptions(look_)}},
        {QStringLiteral("request_id"), kRequestId}};
    socket_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void MpvSwitch::readAnswers()
{
    while (!done_ && socket_.canReadLine()) {
        const QJsonObject answer = QJsonDocument::fromJson(socket_.readLine()).object();
        if (answer.value(QStringLiteral("request_id")).toInteger(-1) != kRequestId)
            continue;
        entry_ = answer.value(QStringLiteral("data"))
                     .toObject()
                     .value(QStringLiteral("playlist_entry_id"))
                     .toInteger();
        finish(answer.value(QStringLiteral("error")).toString() == QStringLiteral("success"));
    }
    // The buffer is full and holds no whole line.
    if (!done_ && socket_.bytesAvailable() >= kLongestLine)
        finish(false);
}

void MpvSwitch::finish(bool taken)
{
    if (std::exchange(done_, true))
        return;
    deadline_.stop();
    QMetaObject::invokeMethod(
        this, [this, taken] { emit finished(taken); }, Qt::QueuedConnection);
}

} // namespace quelmor
