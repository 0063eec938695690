#pragma once

#include "core/FileDescriptor.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace quelmor {

// Connects a TCP socket to the first of the addresses that accepts, without
// blocking, for a Qt socket to take over. Our own connect, because only it
// keeps the system's error number for the failure's text.
class TcpConnector : public QObject
{
    Q_OBJECT
public:
    TcpConnector(QList<QHostAddress> addresses, std::uint16_t port, QObject* parent = nullptr);
    ~TcpConnector() override;

    // connected() or failed() follows: at once when the connection is made or
    // refused on the spot, as on this machine, else from the event loop.
    void start();

    // The connected socket, once connected() came.
    FileDescriptor takeSocket() { return std::move(socket_); }

signals:
    void connected();
    // The system's error number of the last address tried.
    void failed(int error);

private:
    void tryNextAddress();
    void connectEnded();

    QList<QHostAddress> addresses_;
    std::uint16_t port_;
    qsizetype next_ = 0;
    int error_;
    FileDescriptor socket_;
    std::unique_ptr<QSocketNotifier> writable_;
};

} // namespace quelmor
