// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windows/TlsFront.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

using quelmor::windows::Socket;

namespace {

std::uint16_t frontControlPort()
{
    // Holds pairs of a name and a port, such as "front 4433". A missing file ends the loop at
    // once, as one without a front does, and both throw.
    std::ifstream file(tlsServersFile());
    std::string name;
    int port = 0;
    while (file >> name >> port)
        if (name == "front")
            return std::uint16_t(port);
    throw std::runtime_error("the tests' TLS servers are not running (CTest starts them: "
                             "tls_servers.py); no " +
                             tlsServersFile());
}

void sendAll(const Socket& socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The system may take only part of the bytes, so each call goes on from where the last one
        // stopped.
        const int n = ::send(socket.get(), bytes.data() + sent, int(bytes.size() - sent), 0);
        if (n <= 0)
            throw std::runtime_error("the TLS front went away");
        sent += std::size_t(n);
    }
}

std::string readLine(const Socket& socket)
{
    std::string line;
    char c = 0;
    // One byte at a time, so nothing after the line end is taken from the socket. A connection
    // that closes early gives what came until then, perhaps nothing.
    while (::recv(socket.get(), &c, 1, 0) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

std::string tlsServersFile()
{
    return QUELMOR_TLS_SERVERS "/ports";
}

TlsFront::TlsFront(std::uint16_t plainPort, const PemIdentity& identity)
{
    if (!quelmor::windows::startWinsock())
        throw std::runtime_error("no Winsock");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(frontControlPort());
    control_ = Socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (::connect(control_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("the TLS front does not answer");
    const std::string certificate = identity.certificate;
    const std::string key = identity.key;
    // Both sizes go ahead because PEM text has line ends of its own. For port 8080, a certificate
    // of 1200 bytes and a key of 1700, the line is "front 8080 1200 1700", then 2900 bytes follow.
    sendAll(control_, "front " + std::to_string(plainPort) + " " +
                          std::to_string(certificate.size()) + " " + std::to_string(key.size()) +
                          "\n" + certificate + key);
    const std::string answer = readLine(control_);
    // The answer is the listener's port. Text that is no number gives 0, so a refusal ends up in
    // the exception, and the range is checked before the cast could cut the number to 16 bits.
    const int port = answer.empty() ? 0 : std::atoi(answer.c_str());
    if (port <= 0 || port > 65535)
        throw std::runtime_error("the TLS front refused: " + answer);
    port_ = std::uint16_t(port);
}
