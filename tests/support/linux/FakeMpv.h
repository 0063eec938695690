// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <string>
#include <vector>

class QLocalSocket;

// What listens on mpv's control socket in a test, speaking its JSON as mpv
// 0.35 does: each command answered with its request_id; a loadfile makes a
// playlist entry, ends the one before ("stop") and starts the new one; the
// properties a client observes told at once and when they change; a client's
// log messages sent when it asked for them; "stop" ends the entry and mpv
// with it, as an mpv started to play one stream does. The test makes the
// stream sound, fail or end.
class FakeMpv : public QObject
{
public:
    explicit FakeMpv(const std::string& socketPath);
    ~FakeMpv() override;

    bool isListening() const { return server_.isListening(); }
    // Every command received, in order, from every client.
    const std::vector<QJsonArray>& commands() const { return commands_; }
    // The commands of this name.
    std::vector<QJsonArray> commandsNamed(const QString& name) const;
    qint64 entry() const { return entry_; }
    bool paused() const { return paused_; }
    double volume() const { return volume_; }
    // Clients connected now.
    int clients() const;

    // The entry begins to sound.
    void sound();
    // The entry ends for `reason`, with mpv's messages of it before.
    void endFile(const QString& reason, const QString& fileError = {},
                 const QStringList& messages = {});
    // mpv goes, as when the user closes its window.
    void quit();

private:
    void take();
    void read(QLocalSocket* client);
    void handle(QLocalSocket* client, const QJsonObject& message);
    void send(QLocalSocket* client, const QJsonObject& message);
    void sendToAll(const QJsonObject& message);
    void tellProperty(const QString& name, const QJsonValue& value);

    struct Client
    {
        QLocalSocket* socket;
        std::vector<std::pair<qint64, QString>> observed; // id, property
        bool logs = false;
    };

    QLocalServer server_;
    std::vector<Client> clients_;
    std::vector<QJsonArray> commands_;
    qint64 entry_ = 0;
    bool sounding_ = false;
    bool idle_ = true;
    bool paused_ = false;
    double volume_ = 100;
};
