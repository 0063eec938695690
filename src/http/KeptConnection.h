// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Connection.h"

#include <memory>
#include <string>

namespace quelmor {

// The connection a server asked to keep, between one request and the next to
// the same server. Meanwhile it hears nothing of the connection but its
// close, which drops it.
class KeptConnection final : private ConnectionEvents
{
public:
    KeptConnection() = default;
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    bool holdsOne() const { return connection_ != nullptr; }
    // Keeps the connection to the origin in place of any kept before.
    void keep(std::unique_ptr<Connection> connection, std::string origin);
    // Hands the kept connection over to another keeper, which may be this.
    void passTo(KeptConnection& other);
    // The kept connection, when it leads to the origin and can carry another
    // request: open, and nothing arrived on it that no request asked for, as
    // its response could not be told from that. Given up either way.
    std::unique_ptr<Connection> takeFor(const std::string& origin);
    void drop() { connection_.reset(); }

private:
    void connected() override {}
    void failed(const ConnectFailure&) override {}
    void received() override {}
    void closed() override { connection_.reset(); }

    std::unique_ptr<Connection> connection_;
    std::string origin_;
};

} // namespace quelmor
