// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CatalogueServer.h"

#include "platform/windows/WideText.h"
#include "support/windows/ServerThread.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

// What the test put on the server and what was asked for, shared with the
// server's thread. Responses are sent from where they are kept, not copied:
// a test of a huge response measures the program, not the server. onRequest
// is called from the server's thread.
struct CatalogueServer::State
{
    std::optional<ServerThread::Reply> respond(std::string_view request, int connection);
    std::shared_ptr<const Response> responseAt(const std::string& path) const;
    std::optional<Response> chainResponseFor(const std::string& path) const;
    std::string url(const std::string& path) const;

    // Needed for onRequest, which is a member of the public object and not of the state.
    CatalogueServer* owner = nullptr;
    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Response>> responses;
    // The path a chain starts at, with the body each of its redirects carries.
    std::map<std::string, std::string> endlessChains;
    // Includes requests that were turned away, but not a second request on the same connection.
    std::vector<std::string> requests;
    mutable std::vector<std::string> requestsSeen;
    std::vector<std::string> requestBytes;
    mutable std::vector<std::string> requestBytesSeen;
    Crowding crowding = Crowding::Serve;
    // The connections that had a request served and are still open.
    std::set<int> serving;
    int turnedAway = 0;
    int mostAtOnce = 0;
    // One response a connection, as the Linux server gives.
    std::set<int> answered;
    std::unique_ptr<ServerThread> server;
};

CatalogueServer::CatalogueServer() : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.owner = this;
    // The callbacks run on the server's thread and hold a reference to the state, so the thread
    // must end before the state does.
    s.server = std::make_unique<ServerThread>(
        [&s](std::string_view request, int connection) { return s.respond(request, connection); },
        nullptr,
        [&s](int connection) {
            const std::lock_guard lock(s.mutex);
            // A connection that was turned away was never in the set; erasing its number does
            // nothing.
            s.serving.erase(connection);
        });
}

CatalogueServer::~CatalogueServer()
{
    // Joins the thread while the state and the owner's onRequest, which its callbacks use, still
    // exist.
    state_->server.reset();
}

std::string CatalogueServer::State::url(const std::string& path) const
{
    // Takes no lock: chainResponseFor() calls this while respond() holds the mutex, which is not
    // recursive.
    return "http://127.0.0.1:" + std::to_string(server->port()) + path;
}

std::string CatalogueServer::url(const std::string& path) const
{
    return state_->url(path);
}

void CatalogueServer::put(const std::string& path, Response response)
{
    const std::lock_guard lock(state_->mutex);
    // A new object for each put: a response already being sent under this path is kept alive by
    // its own pointers and does not change.
    state_->responses[path] = std::make_shared<const Response>(std::move(response));
}

void CatalogueServer::relocateEndlessly(const std::string& path, std::string body)
{
    const std::lock_guard lock(state_->mutex);
    state_->endlessChains[path] = std::move(body);
}

const std::vector<std::string>& CatalogueServer::requests() const
{
    const std::lock_guard lock(state_->mutex);
    // The server's thread may append to the live list at any time, so the caller gets a reference
    // to a copy, which stays as it is until the next call.
    state_->requestsSeen = state_->requests;
    return state_->requestsSeen;
}

const std::vector<std::string>& CatalogueServer::requestBytes() const
{
    const std::lock_guard lock(state_->mutex);
    state_->requestBytesSeen = state_->requestBytes;
    return state_->requestBytesSeen;
}

void CatalogueServer::setCrowding(Crowding crowding)
{
    const std::lock_guard lock(state_->mutex);
    state_->crowding = crowding;
}

int CatalogueServer::turnedAway() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->turnedAway;
}

int CatalogueServer::mostAtOnce() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->mostAtOnce;
}

std::int64_t CatalogueServer::endlessBytesSent() const
{
    return std::int64_t(state_->server->fillerBytesSent());
}

void CatalogueServer::putFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path root(quelmor::windows::wideText(folder).value());
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // The key is the path below the folder with forward slashes: sub\a.json in the folder is
        // served as /sub/a.json.
        put("/" + quelmor::windows::utf8Text(fs::relative(entry.path(), root).generic_wstring()),
            std::string(std::istreambuf_iterator<char>(file), {}));
    }
}

// Runs on the server's thread for each complete request. Without a value the connection stays open
// and unanswered; a reply's pieces are sent in order.
std::optional<ServerThread::Reply> CatalogueServer::State::respond(std::string_view request,
                                                                   int connection)
{
    // The path is the request line's second word.
    std::string path;
    const std::string_view line = request.substr(0, request.find("\r\n"));
    if (const auto start = line.find(' '); start != std::string_view::npos) {
        const auto end = line.find(' ', start + 1);
        // For "GET /a.json HTTP/1.0" the spaces are at 3 and 11, which gives the 7 characters from
        // 4 on. Without a second space the rest of the line is taken, without any the path stays
        // empty.
        path = line.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    }
    std::shared_ptr<const Response> response;
    {
        const std::lock_guard lock(mutex);
        // Connection numbers are not reused, so this set needs no clearing.
        if (!answered.insert(connection).second)
            return std::nullopt;
        requests.push_back(path);
        requestBytes.emplace_back(request);
        if (crowding != Crowding::Serve && !serving.empty()) {
            ++turnedAway;
            // No pieces: the connection closes without a response.
            if (crowding == Crowding::Close)
                return ServerThread::Reply{};
            response =
                std::make_shared<const Response>(Response{503, "Service Unavailable", "busy"});
        } else {
            // The connection counts from here until the server reports it closed, also while its
            // response is held or delayed.
            serving.insert(connection);
            mostAtOnce = std::max(mostAtOnce, int(serving.size()));
            // A chain goes before a response put under the same path.
            if (auto chained = chainResponseFor(path))
                response = std::make_shared<const Response>(std::move(*chained));
            else
                response = responseAt(path);
        }
    }
    // Called without the lock, so that the callback may use methods that take it, such as put().
    // The response is already chosen: what the callback puts counts from the next request on.
    if (owner->onRequest)
        owner->onRequest(path);
    if (response->hold)
        return std::nullopt;

    ServerThread::Reply reply;
    reply.delay = response->delay;
    if (response->raw) {
        // Points at the raw bytes but shares ownership of the whole response, which therefore
        // lives until they are sent.
        reply.pieces.push_back(std::shared_ptr<const std::string>(response, &*response->raw));
    } else {
        // The extra headers go in as they are, so each must bring its own line end; the last
        // "\r\n" is the empty line that ends the head.
        reply.pieces.push_back(std::make_shared<const std::string>(
            "HTTP/1.0 " + std::to_string(response->status) + " " + response->reason + "\r\n" +
            "Content-Length: " + std::to_string(response->body.size()) + "\r\n" +
            response->extraHeaders + "\r\n"));
        reply.pieces.push_back(std::shared_ptr<const std::string>(response, &response->body));
    }
    // Head and body go out one byte at a time: 100 bytes with a pause of 5 ms take at least half a
    // second until the connection's last step.
    if (response->drip) {
        std::string bytes;
        for (const auto& piece : reply.pieces)
            bytes += *piece;
        reply.pieces.clear();
        for (const char byte : bytes)
            reply.pieces.push_back(std::make_shared<const std::string>(1, byte));
        reply.pause = *response->drip;
    }
    // The filler follows the pieces above. Endless wins when keepOpen is set as well.
    if (response->endless) {
        reply.then = ServerThread::Reply::Then::Endless;
        reply.filler = std::make_shared<const std::string>(*response->endless);
    } else if (response->keepOpen) {
        reply.then = ServerThread::Reply::Then::Keep;
    }
    return reply;
}

std::shared_ptr<const CatalogueServer::Response>
CatalogueServer::State::responseAt(const std::string& path) const
{
    static const auto notFound =
        std::make_shared<const Response>(Response{404, "Not Found", "no such file"});
    const auto found = responses.find(path);
    return found != responses.end() ? found->second : notFound;
}

// Called with the mutex held. For a chain that starts at /a, the path /a leads to /a/1 and /a/7 to
// /a/8, so a client that follows never arrives.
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
            // Only digits make a link: /a/ and /a/x do not belong to the chain and are looked up
            // as ordinary paths.
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
                continue;
            link = std::stoi(number);
        }
        return Response{302, "Found", body,
                        "Location: " + url(start + "/" + std::to_string(link + 1)) + "\r\n"};
    }
    return std::nullopt;
}
