// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedServer.h"

#include "support/windows/ServerThread.h"
#include "support/windows/TlsFront.h"

#include <mutex>

namespace {

// Long enough for the client to read each piece on its own.
constexpr std::chrono::milliseconds kPieceGap{30};
// Far past what a bounded client takes; an unbounded one fails here, not by
// filling the memory.
constexpr std::uint64_t kEndlessCeiling = 64 * 1024 * 1024;

} // namespace

// The scripted responses and what was asked, shared with the server's
// thread. What the test reads are copies taken when it asks, kept here so
// that it may hold on to them as to the Linux server's own records.
struct ScriptedServer::State
{
    std::optional<ServerThread::Reply> respond(std::string_view request, int connection);

    mutable std::mutex mutex;
    std::vector<ScriptedResponse> responses;
    std::size_t next = 0;
    std::vector<std::string> requests;
    std::vector<int> requestConnections;
    std::optional<std::string> greeting;

    mutable std::vector<std::string> requestsSeen;
    mutable std::vector<int> requestConnectionsSeen;
    std::unique_ptr<ServerThread> server;
    // With an identity, clients talk TLS to the front, which talks to the server.
    std::unique_ptr<TlsFront> front;
};

std::optional<ServerThread::Reply> ScriptedServer::State::respond(std::string_view request,
                                                                  int connection)
{
    const std::lock_guard lock(mutex);
    requests.emplace_back(request);
    requestConnections.push_back(connection);
    if (next >= responses.size())
        return std::nullopt; // unscripted: hold the connection
    const ScriptedResponse& response = responses[next++];
    ServerThread::Reply reply;
    for (const std::string& piece : response.pieces)
        reply.pieces.push_back(std::make_shared<const std::string>(piece));
    reply.pause = kPieceGap;
    reply.then = response.then == ScriptedResponse::Then::Close ? ServerThread::Reply::Then::Close
                 : response.then == ScriptedResponse::Then::Keep
                     ? ServerThread::Reply::Then::Keep
                     : ServerThread::Reply::Then::Endless;
    reply.filler = std::make_shared<const std::string>(response.filler);
    reply.fillerLimit = kEndlessCeiling;
    return reply;
}

ScriptedServer::ScriptedServer(std::vector<ScriptedResponse> responses,
                               std::optional<TestIdentity> identity)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.responses = std::move(responses);
    s.server = std::make_unique<ServerThread>(
        [&s](std::string_view request, int connection) { return s.respond(request, connection); },
        [&s] {
            const std::lock_guard lock(s.mutex);
            return s.greeting;
        });
    if (identity)
        s.front = std::make_unique<TlsFront>(s.server->port(), pemOf(*identity));
}

ScriptedServer::~ScriptedServer()
{
    // The front first: it talks to the server.
    state_->front.reset();
    state_->server.reset();
}

void ScriptedServer::add(ScriptedResponse response)
{
    const std::lock_guard lock(state_->mutex);
    state_->responses.push_back(std::move(response));
}

void ScriptedServer::greetEachConnection(std::string bytes)
{
    const std::lock_guard lock(state_->mutex);
    state_->greeting = std::move(bytes);
}

std::uint16_t ScriptedServer::port() const
{
    return state_->front ? state_->front->port() : state_->server->port();
}

std::string ScriptedServer::url(const std::string& path, const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(port()) + path;
}

const std::vector<std::string>& ScriptedServer::requests() const
{
    const std::lock_guard lock(state_->mutex);
    state_->requestsSeen = state_->requests;
    return state_->requestsSeen;
}

const std::vector<int>& ScriptedServer::requestConnections() const
{
    const std::lock_guard lock(state_->mutex);
    state_->requestConnectionsSeen = state_->requestConnections;
    return state_->requestConnectionsSeen;
}

int ScriptedServer::connectionCount() const
{
    return state_->server->connectionCount();
}

std::uint64_t ScriptedServer::bytesSent() const
{
    return state_->server->bytesSent();
}

std::uint16_t portWithoutServer()
{
    return closedLoopbackPort();
}
