// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FileDescriptor.h"

#include <QObject>
#include <memory>
#include <string>
#include <string_view>

class QSocketNotifier;

namespace quelmor {

// A connected TCP socket of our own, watched by the event loop: a plain http
// transfer costs the few system calls it needs (a send, the receives, the
// close), which a Qt socket multiplies with its probes, flags and notifiers.
// What arrives is read as soon as it is there and kept until it is taken.
class PlainSocket : public QObject
{
    Q_OBJECT
public:
    explicit PlainSocket(FileDescriptor socket, QObject* parent = nullptr);
    ~PlainSocket() override;

    bool isOpen() const { return !closed_; }
    // Bytes arrived that nobody took yet, here or still in the system.
    bool hasUnreadBytes() const;
    void write(std::string_view bytes);
    // Appends what arrived and was not taken yet; false when nothing had.
    bool readInto(std::string& bytes);

signals:
    void readable();
    // The server ended the connection, or it broke; what arrived before can
    // still be taken.
    void closed();

private:
    void receive();
    void sendPending();
    void close();

    FileDescriptor socket_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    std::string received_;
    std::string unsent_;
    bool closed_ = false;
};

} // namespace quelmor
