// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/windows/Winsock.h"
#include "support/TestTls.h"

#include <cstdint>
#include <string>

// Where the tests' local TLS servers (tls_servers.py) wrote their ports, as
// the test programs see it through Wine's drive Z:.
std::string tlsServersFile();

// A TLS listener in front of a test server's plain port, with the identity's
// certificate and key, for as long as this lives. Schannel has no server side
// under Wine, so the listener is python3's (tls_servers.py, which CTest
// starts for the run): it takes each connection's handshake and passes the
// bytes each way between it and a connection of its own to the plain port.
// A client that refuses the certificate ends the handshake, and the plain
// server never hears of it.
class TlsFront
{
public:
    TlsFront(std::uint16_t plainPort, const PemIdentity& identity);

    std::uint16_t port() const { return port_; }

private:
    // Open while the listener is wanted.
    quelmor::windows::Socket control_;
    std::uint16_t port_ = 0;
};
