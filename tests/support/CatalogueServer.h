// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A small web server on 127.0.0.1 for one test: it answers each request path
// with what the test put there (404 otherwise), closes the connection after
// every response, and records the paths asked for in order.
class CatalogueServer
{
public:
    struct Response
    {
        int status = 200;
        std::string reason = "OK";
        std::string body = {};
        std::string extraHeaders = {}; // whole header lines, each ending in CR LF
        bool hold = false;             // accept the request and never answer
        // Exact bytes sent in place of the status line, header and body, for
        // responses no well-behaved server gives.
        std::optional<std::string> raw = std::nullopt;
        // After the response the connection stays open and silent: a server that
        // stalls, with `raw`, in the middle of a response.
        bool keepOpen = false;
        // After the response these bytes follow again and again, as long as the
        // client reads: a server that never stops.
        std::optional<std::string> endless = std::nullopt;
        // The response (not `endless`) goes out a byte at a time, this far
        // apart: a server that drips.
        std::optional<std::chrono::milliseconds> drip = std::nullopt;
        // The response goes out this long after its request came: a server
        // that keeps its connection busy for a while.
        std::chrono::milliseconds delay{0};
    };

    // What a server that serves one connection at a time does with a request
    // that comes while another connection is still open.
    enum class Crowding
    {
        Serve,      // serves it beside the others
        Close,      // closes its connection without a response
        Unavailable // answers 503 Service Unavailable
    };

    CatalogueServer();
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    std::string url(const std::string& path) const;
    void put(const std::string& path, Response response);
    void put(const std::string& path, std::string body)
    {
        put(path, Response{200, "OK", std::move(body), {}, false});
    }
    // Serves every file under the folder, under the same names from the root.
    void putFolder(const std::string& folder);

    // Relocates the path, and the path followed by "/" and a number, to the
    // path followed by "/" and the next number: a chain that never ends. Each
    // relocation response carries `body`.
    void relocateEndlessly(const std::string& path, std::string body = {});

    const std::vector<std::string>& requests() const;
    // The whole bytes of every request, in order.
    const std::vector<std::string>& requestBytes() const;
    // Requests served from here on while another connection is open get this.
    void setCrowding(Crowding crowding);
    // Requests turned away by the crowding rule, in all.
    int turnedAway() const;
    // The most connections that had a request and were still open at once.
    int mostAtOnce() const;
    // Bytes sent of responses without end, in all.
    std::int64_t endlessBytesSent() const;
    // Called with each request path as it arrives, before the response.
    std::function<void(const std::string& path)> onRequest;

private:
    struct State;
    std::unique_ptr<State> state_;
};
