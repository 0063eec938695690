// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileDescriptor.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace quelmor {

// Connects a TCP socket to one of a host's addresses without blocking, for a
// Qt socket to take over. Our own connect, because only it keeps the system's
// error number for the failure's text. An address that has not answered
// after the next-address delay gets company: the next address is tried beside
// it, and one that refuses hands over to the next at once (RFC 8305), so a
// dead address costs a host with others a moment rather than the system's
// connect timeout. The first to connect wins; the others are closed.
class TcpConnector : public QObject
{
    Q_OBJECT
public:
    TcpConnector(QList<QHostAddress> addresses, std::uint16_t port,
                 std::chrono::milliseconds nextAddressDelay, QObject* parent = nullptr);
    ~TcpConnector() override;

    // connected() or failed() follows: at once when the connection is made or
    // refused on the spot, as on this machine, else from the event loop.
    void start();

    // The connected socket, once connected() came.
    FileDescriptor takeSocket() { return std::move(socket_); }

signals:
    void connected();
    // The system's error number of the last address that failed.
    void failed(int error);

private:
    // A connect under way to one address.
    struct Attempt
    {
        FileDescriptor socket;
        std::unique_ptr<QSocketNotifier> writable;
    };

    void tryNextAddress();
    void attemptEnded(std::size_t index);
    void win(FileDescriptor socket);
    bool attemptsPending() const;

    QList<QHostAddress> addresses_;
    std::uint16_t port_;
    qsizetype next_ = 0;
    int error_;
    // Attempts keep their places, so a queued call finds its own by index.
    std::vector<Attempt> attempts_;
    QTimer nextAddressTimer_;
    FileDescriptor socket_;
};

} // namespace quelmor
