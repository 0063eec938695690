// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CatalogueServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

// What a response's body may have queued on its socket at once.
constexpr qint64 kLargestQueued = 256 * 1024;

} // namespace

struct CatalogueServer::State : QObject
{
    explicit State(CatalogueServer& owner) : server(owner) {}

    void accept();
    void read(QTcpSocket* socket);
    void send(QTcpSocket* socket, const Response& response,
              std::shared_ptr<const Response> keep = nullptr);
    void sendInPieces(QTcpSocket* socket, const Response& response,
                      std::shared_ptr<const Response> keep);
    void sendWithoutEnd(QTcpSocket* socket, const std::string& filler);
    void drip(QTcpSocket* socket, std::shared_ptr<const std::string> bytes, std::size_t sent,
              std::chrono::milliseconds gap, bool keepOpen);
    const Response& responseAt(const std::string& path) const;
    std::optional<Response> chainResponseFor(const std::string& path) const;

    CatalogueServer& server;
    QTcpServer listener;
    std::map<std::string, Response> responses;
    std::map<std::string, std::string> endlessChains;
    std::vector<std::string> requests;
    std::vector<std::string> requestBytes;
    std::int64_t endlessBytesSent = 0;
    Crowding crowding = Crowding::Serve;
    // The connections that had a request served and are still open.
    std::set<QTcpSocket*> serving;
    int turnedAway = 0;
    int mostAtOnce = 0;
};

CatalogueServer::CatalogueServer() : state_(std::make_unique<State>(*this))
{
    state_->listener.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&state_->listener, &QTcpServer::newConnection, state_.get(),
                     [state = state_.get()] { state->accept(); });
}

CatalogueServer::~CatalogueServer() = default;

std::string CatalogueServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(state_->listener.serverPort()) + path;
}

void CatalogueServer::put(const std::string& path, Response response)
{
    state_->responses[path] = std::move(response);
}

void CatalogueServer::relocateEndlessly(const std::string& path, std::string body)
{
    state_->endlessChains[path] = std::move(body);
}

const std::vector<std::string>& CatalogueServer::requests() const
{
    return state_->requests;
}

const std::vector<std::string>& CatalogueServer::requestBytes() const
{
    return state_->requestBytes;
}

void CatalogueServer::setCrowding(Crowding crowding)
{
    state_->crowding = crowding;
}

int CatalogueServer::turnedAway() const
{
    return state_->turnedAway;
}

int CatalogueServer::mostAtOnce() const
{
    return state_->mostAtOnce;
}

std::int64_t CatalogueServer::endlessBytesSent() const
{
    return state_->endlessBytesSent;
}

void CatalogueServer::putFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        put("/" + fs::relative(entry.path(), folder).generic_string(),
            std::string(std::istreambuf_iterator<char>(file), {}));
    }
}

void CatalogueServer::State::accept()
{
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { serving.erase(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { serving.erase(socket); });
    }
}

void CatalogueServer::State::read(QTcpSocket* socket)
{
    auto buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    if (!buffer.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);

    const auto requestLine = buffer.left(buffer.indexOf("\r\n"));
    const auto parts = requestLine.split(' ');
    const std::string path = parts.size() >= 2 ? parts[1].toStdString() : std::string();
    requests.push_back(path);
    requestBytes.push_back(buffer.toStdString());
    if (server.onRequest)
        server.onRequest(path);

    if (crowding != Crowding::Serve && !serving.empty()) {
        ++turnedAway;
        if (crowding == Crowding::Close)
            return socket->abort();
        return send(socket, {503, "Service Unavailable", "busy"});
    }
    serving.insert(socket);
    mostAtOnce = std::max(mostAtOnce, int(serving.size()));

    // Responses are written from where they are kept, not copied: a test of a
    // huge response measures the launcher's memory, not the server's.
    std::shared_ptr<const Response> chained;
    if (auto link = chainResponseFor(path))
        chained = std::make_shared<const Response>(std::move(*link));
    const Response& response = chained ? *chained : responseAt(path);
    if (response.hold)
        return;
    if (response.delay.count() > 0)
        return QTimer::singleShot(
            response.delay, socket,
            [this, socket, delayed = std::make_shared<const Response>(response)] {
                send(socket, *delayed, delayed);
            });
    send(socket, response, chained);
}

// `keep` holds the response while it is sent, where it is not one the server
// keeps.
void CatalogueServer::State::send(QTcpSocket* socket, const Response& response,
                                  std::shared_ptr<const Response> keep)
{
    const std::string header =
        response.raw ? std::string()
                     : "HTTP/1.0 " + std::to_string(response.status) + " " + response.reason +
                           "\r\n" + "Content-Length: " + std::to_string(response.body.size()) +
                           "\r\n" + response.extraHeaders + "\r\n";
    if (response.drip) {
        auto bytes = std::make_shared<const std::string>(response.raw ? *response.raw
                                                                      : header + response.body);
        return drip(socket, std::move(bytes), 0, *response.drip, response.keepOpen);
    }
    const auto write = [socket](const std::string& bytes) {
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
    };
    if (response.raw) {
        write(*response.raw);
    } else {
        write(header);
        if (!response.endless && response.body.size() > kLargestQueued)
            return sendInPieces(socket, response, std::move(keep));
        write(response.body);
    }
    if (response.endless)
        sendWithoutEnd(socket, *response.endless);
    else if (!response.keepOpen)
        socket->disconnectFromHost();
}

// A large body goes out as the client takes it, never queued whole: with
// logos fetched side by side the server would otherwise hold a copy of each,
// and a test of a huge response measures the launcher's memory.
void CatalogueServer::State::sendInPieces(QTcpSocket* socket, const Response& response,
                                          std::shared_ptr<const Response> keep)
{
    auto sent = std::make_shared<std::size_t>(0);
    const auto topUp = [socket, &response, keep, sent] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < kLargestQueued && *sent < response.body.size()) {
            const std::size_t piece =
                std::min<std::size_t>(kLargestQueued, response.body.size() - *sent);
            socket->write(response.body.data() + *sent, qint64(piece));
            *sent += piece;
        }
        if (*sent == response.body.size() && !response.keepOpen) {
            *sent += 1; // told once
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    topUp();
}

void CatalogueServer::State::sendWithoutEnd(QTcpSocket* socket, const std::string& filler)
{
    // Kept short, so the bytes counted are about those the client took.
    constexpr qint64 kQueued = 256 * 1024;
    QByteArray piece;
    while (piece.size() < 64 * 1024)
        piece.append(filler.data(), qsizetype(filler.size()));
    const auto topUp = [this, socket, piece] {
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < kQueued) {
            socket->write(piece);
            endlessBytesSent += piece.size();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    topUp();
}

void CatalogueServer::State::drip(QTcpSocket* socket, std::shared_ptr<const std::string> bytes,
                                  std::size_t sent, std::chrono::milliseconds gap, bool keepOpen)
{
    if (sent == bytes->size()) {
        if (!keepOpen)
            socket->disconnectFromHost();
        return;
    }
    socket->write(bytes->data() + sent, 1);
    // Ends with the socket, when the client gives up.
    QTimer::singleShot(gap, socket, [this, socket, bytes, sent, gap, keepOpen] {
        drip(socket, bytes, sent + 1, gap, keepOpen);
    });
}

const CatalogueServer::Response& CatalogueServer::State::responseAt(const std::string& path) const
{
    static const Response notFound{404, "Not Found", "no such file"};
    const auto found = responses.find(path);
    return found != responses.end() ? found->second : notFound;
}

std::optional<CatalogueServer::Response>
CatalogueServer::State::chainResponseFor(const std::string& path) const
{
    for (const auto& [start, body] : endlessChains) {
        int link = 0;
        if (path != start) {
            const std::string prefix = start + "/";
            if (path.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string number = path.substr(prefix.size());
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
                continue;
            link = std::stoi(number);
        }
        return Response{302, "Found", body,
                        "Location: " + server.url(start + "/" + std::to_string(link + 1)) + "\r\n"};
    }
    return std::nullopt;
}
