// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/FakeMpv.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <algorithm>

FakeMpv::FakeMpv(const std::string& socketPath)
{
    const QString path = QString::fromStdString(socketPath);
    QLocalServer::removeServer(path);
    server_.listen(path);
    QObject::connect(&server_, &QLocalServer::newConnection, this, &FakeMpv::take);
}

FakeMpv::~FakeMpv()
{
    quit();
}

std::vector<QJsonArray> FakeMpv::commandsNamed(const QString& name) const
{
    std::vector<QJsonArray> named;
    std::copy_if(commands_.begin(), commands_.end(), std::back_inserter(named),
                 [&](const QJsonArray& command) { return command.at(0).toString() == name; });
    return named;
}

int FakeMpv::clients() const
{
    return int(clients_.size());
}

void FakeMpv::take()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        clients_.push_back({socket, {}, false});
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            std::erase_if(clients_, [socket](const Client& c) { return c.socket == socket; });
            socket->deleteLater();
        });
    }
}

void FakeMpv::read(QLocalSocket* client)
{
    while (client->canReadLine())
        handle(client, QJsonDocument::fromJson(client->readLine()).object());
}

void FakeMpv::handle(QLocalSocket* client, const QJsonObject& message)
{
    const QJsonArray command = message.value(QStringLiteral("command")).toArray();
    commands_.push_back(command);
    const QString name = command.at(0).toString();
    QJsonObject answer{
        {QStringLiteral("request_id"), message.value(QStringLiteral("request_id")).toInteger()},
        {QStringLiteral("error"), QStringLiteral("success")}};
    const auto found = std::find_if(clients_.begin(), clients_.end(),
                                    [client](const Client& c) { return c.socket == client; });
    if (name == QStringLiteral("observe_property") && found != clients_.end()) {
        const QString property = command.at(2).toString();
        found->observed.emplace_back(command.at(1).toInteger(), property);
        send(client, answer);
        const QJsonValue value = property == QStringLiteral("idle-active") ? QJsonValue(idle_)
                                 : property == QStringLiteral("pause")     ? QJsonValue(paused_)
                                                                           : QJsonValue(volume_);
        send(client, {{QStringLiteral("event"), QStringLiteral("property-change")},
                      {QStringLiteral("id"), command.at(1)},
                      {QStringLiteral("name"), property},
                      {QStringLiteral("data"), value}});
        return;
    }
    if (name == QStringLiteral("request_log_messages") && found != clients_.end())
        found->logs = true;
    if (name == QStringLiteral("get_property")) {
        if (!sounding_) {
            answer.insert(QStringLiteral("error"), QStringLiteral("property unavailable"));
            return send(client, answer);
        }
        answer.insert(QStringLiteral("data"), 1.0);
    }
    if (name == QStringLiteral("loadfile")) {
        answer.insert(QStringLiteral("data"),
                      QJsonObject{{QStringLiteral("playlist_entry_id"), entry_ + 1}});
        send(client, answer);
        if (entry_ > 0 && !idle_)
            sendToAll({{QStringLiteral("event"), QStringLiteral("end-file")},
                       {QStringLiteral("reason"), QStringLiteral("stop")},
                       {QStringLiteral("playlist_entry_id"), entry_}});
        ++entry_;
        sounding_ = false;
        if (std::exchange(idle_, false))
            tellProperty(QStringLiteral("idle-active"), false);
        sendToAll({{QStringLiteral("event"), QStringLiteral("start-file")},
                   {QStringLiteral("playlist_entry_id"), entry_}});
        return;
    }
    if (name == QStringLiteral("set_property")) {
        send(client, answer);
        const QString property = command.at(1).toString();
        if (property == QStringLiteral("pause"))
            paused_ = command.at(2).toBool();
        else if (property == QStringLiteral("volume"))
            volume_ = command.at(2).toDouble();
        tellProperty(property, command.at(2));
        return;
    }
    send(client, answer);
    if (name == QStringLiteral("stop")) {
        endFile(QStringLiteral("stop"));
        quit();
    }
}

void FakeMpv::sound()
{
    sounding_ = true;
    sendToAll({{QStringLiteral("event"), QStringLiteral("file-loaded")}});
    sendToAll({{QStringLiteral("event"), QStringLiteral("playback-restart")}});
}

void FakeMpv::endFile(const QString& reason, const QString& fileError, const QStringList& messages)
{
    for (const QString& text : messages)
        for (const Client& client : clients_)
            if (client.logs)
                send(client.socket, {{QStringLiteral("event"), QStringLiteral("log-message")},
                                     {QStringLiteral("prefix"), QStringLiteral("ffmpeg")},
                                     {QStringLiteral("level"), QStringLiteral("warn")},
                                     {QStringLiteral("text"), text + u'\n'}});
    QJsonObject event{{QStringLiteral("event"), QStringLiteral("end-file")},
                      {QStringLiteral("reason"), reason},
                      {QStringLiteral("playlist_entry_id"), entry_}};
    if (!fileError.isEmpty())
        event.insert(QStringLiteral("file_error"), fileError);
    sendToAll(event);
    sounding_ = false;
}

void FakeMpv::quit()
{
    server_.close();
    for (const Client& client : std::exchange(clients_, {})) {
        client.socket->disconnect(this);
        client.socket->abort();
        client.socket->deleteLater();
    }
}

void FakeMpv::send(QLocalSocket* client, const QJsonObject& message)
{
    client->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void FakeMpv::sendToAll(const QJsonObject& message)
{
    for (const Client& client : clients_)
        send(client.socket, message);
}

void FakeMpv::tellProperty(const QString& name, const QJsonValue& value)
{
    for (const Client& client : clients_)
        for (const auto& [id, property] : client.observed)
            if (property == name)
                send(client.socket, {{QStringLiteral("event"), QStringLiteral("property-change")},
                                     {QStringLiteral("id"), id},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("data"), value}});
}
