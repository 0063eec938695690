// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/KeptConnection.h"

namespace quelmor {

void KeptConnection::keep(std::unique_ptr<Connection> connection, std::string origin)
{
    connection_ = std::move(connection);
    origin_ = std::move(origin);
    // A null connection, as an empty keeper passes on, leaves nothing to listen to.
    if (connection_)
        connection_->setEvents(*this);
}

void KeptConnection::passTo(KeptConnection& other)
{
    if (&other != this)
        other.keep(std::move(connection_), std::move(origin_));
}

std::unique_ptr<Connection> KeptConnection::takeFor(const std::string& origin)
{
    // Moved out before the checks, so a connection that fails one is destroyed on return and the
    // keeper ends up empty either way.
    auto connection = std::move(connection_);
    if (connection && origin_ == origin && connection->isOpen() && !connection->hasUnaskedBytes())
        return connection;
    return nullptr;
}

} // namespace quelmor
