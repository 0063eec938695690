// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A connection to a web server, as each platform makes one: the host's
// addresses looked up without holding the event loop, tried side by side
// when one does not answer (RFC 8305), and for https a TLS session with full
// verification of the server's certificate and host name by the system's own
// trust store. Nothing here includes a system header; each platform layer
// defines these.
namespace quelmor {

// Why no connection could be made.
struct ConnectFailure
{
    enum class Kind
    {
        HostNotFound, // the host name does not resolve
        Refused,      // every address refused the connection
        TimeLimit,    // not connected (TLS included) within the connect limit
        Tls,          // the TLS handshake failed (a certificate not trusted, say)
        Other         // another system error
    };
    Kind kind = Kind::Other;
    // For a person, in a few lower-case words: "connection refused",
    // "host not found", "could not connect within 30 s",
    // "TLS handshake failed: The certificate has expired" (the reason in
    // the words of Qt's TLS socket, in both editions).
    std::string reason;
};

// What a connection tells its user, always from the event loop and never
// from inside a call of the user's. A handler may destroy the connection;
// nothing of it is touched afterwards.
class ConnectionEvents
{
public:
    virtual void connected() = 0;
    virtual void failed(const ConnectFailure& failure) = 0;
    // Bytes arrived; take them with takeInto().
    virtual void received() = 0;
    // The server ended the connection or it broke; what arrived before it is
    // told first and can still be taken.
    virtual void closed() = 0;

protected:
    ~ConnectionEvents() = default;
};

class Connection
{
public:
    struct Address
    {
        bool tls = false; // https
        std::string host; // as an address writes it: IPv6 literals in brackets
        std::uint16_t port = 0;
    };
    struct Limits
    {
        // From open() until connected (lookup and TLS handshake included).
        std::chrono::milliseconds connect;
        // Before the next of a host's addresses is tried beside one that has
        // not answered yet.
        std::chrono::milliseconds nextAddress;
    };

    // Opens the connection; connected() or failed() follows.
    Connection(const Address& address, const Limits& limits, ConnectionEvents& events);
    // Drops the connection at once: nothing more is sent or told.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Who hears of it from now on: a connection kept for the next request
    // passes from one user to the next.
    void setEvents(ConnectionEvents& events);

    // Connected, and not closed by either side.
    bool isOpen() const;
    // Bytes arrived that no one took yet, here or still in the system.
    bool hasUnaskedBytes() const;
    void send(std::string_view bytes);
    // Appends what arrived and was not taken yet; false when nothing had.
    bool takeInto(std::string& bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quelmor
