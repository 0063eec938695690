// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace quelmor {

// How mpv shows a station: the title of its window, and the picture it shows
// while the sound plays (a file, or empty for none).
struct MpvLook
{
    QString title;
    QString coverArt;
};

// mpv's options for one entry of its playlist that show the station so,
// written for a loadfile command.
QString mpvEntryOptions(const MpvLook& look);

// Asks the mpv that listens on a control socket to play a stream in place of
// what it plays, and hears its answer on the event loop: mpv answers every
// command it reads. Whatever holds the socket and does not answer within
// kAnswerTime (a stopped mpv, or another program that accepts and never
// reads) has not taken the stream, nor has an mpv that answers with an
// error, nor a socket nobody listens on.
class MpvSwitch : public QObject
{
    Q_OBJECT
public:
    // mpv answers a loadfile as soon as it has read it; the real loading
    // comes after.
    static constexpr std::chrono::seconds kAnswerTime{1};

    MpvSwitch(QString socketPath, QString url, MpvLook look, QObject* parent = nullptr);
    ~MpvSwitch() override;

    // Connects and sends the command. finished() comes from the event loop,
    // never from within this call; the connection ends when this goes.
    void start();

    // The playlist entry mpv made of the stream, once it took it; 0 when it
    // did not say.
    qint64 entry() const { return entry_; }

signals:
    void finished(bool taken);

private:
    void send();
    void readAnswers();
    void finish(bool taken);

    QString socketPath_;
    QString url_;
    MpvLook look_;
    QLocalSocket socket_;
    QTimer deadline_;
    bool done_ = false;
    qint64 entry_ = 0;
};

} // namespace quelmor
