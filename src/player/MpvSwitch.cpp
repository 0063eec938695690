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

} // namespace

MpvSwitch::MpvSwitch(QString socketPath, QString url, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), url_(std::move(url))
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
        {QStringLiteral("command"),
         QJsonArray{QStringLiteral("loadfile"), url_, QStringLiteral("replace")}},
        {QStringLiteral("request_id"), kRequestId}};
    socket_.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void MpvSwitch::readAnswers()
{
    while (!done_ && socket_.canReadLine()) {
        const QJsonObject answer = QJsonDocument::fromJson(socket_.readLine()).object();
        if (answer.value(QStringLiteral("request_id")).toInteger(-1) == kRequestId)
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
