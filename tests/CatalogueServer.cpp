/*
 * Answers HTTP requests on the loopback address from a table that the test fills. Each socket
 * carries its own state as Qt properties: the bytes received so far and whether it has been
 * answered. Everything is driven by signals, so an event loop must be running.
 */
#include "CatalogueServer.h"

#include <QTcpSocket>

CatalogueServer::CatalogueServer()
{
    // Port 0 lets the system choose a free one, which url() then reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &CatalogueServer::accept);
}

std::string CatalogueServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
}

void CatalogueServer::accept()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void CatalogueServer::read(QTcpSocket* socket)
{
    auto buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    // A request may come in pieces; nothing is answered until the blank line that ends its
    // headers.
    if (!buffer.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    const auto requestLine = buffer.left(buffer.indexOf("\r\n"));
    const auto parts = requestLine.split(' ');
    const std::string path = parts.size() >= 2 ? parts[1].toStdString() : std::string();
    requests_.push_back(path);
    if (onRequest)
        onRequest(path);

    // Looked up after onRequest, so that the callback can still put an answer for this very path.
    const auto found = answers_.find(path);
    const Answer answer = found != answers_.end()
                              ? found->second
                              : Answer{404, "Not Found", "no such file", {}, false};
    if (answer.hold)
        return;
    std::string reply = "HTTP/1.0 " + std::to_string(answer.status) + " " + answer.reason + "\r\n" +
                        "Content-Length: " + std::to_string(answer.body.size()) + "\r\n" +
                        answer.extraHeaders + "\r\n" + answer.body;
    socket->write(reply.data(), static_cast<qint64>(reply.size()));
    socket->disconnectFromHost();
}
