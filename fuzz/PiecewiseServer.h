#pragma once

#include "core/FileDescriptor.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

namespace quelmor::fuzz {

// The far end of a connection that sends a server's answer in given pieces.
// A piece goes out only once the near end has read everything sent before
// it, so each read of the client sees exactly one piece, and the same input
// always reaches the client in the same reads. After the last piece has been
// read the far end closes, as a server ends an answer by closing.
class PiecewiseServer : public QObject
{
public:
    PiecewiseServer(std::string answer, std::vector<std::size_t> pieceSizes);
    ~PiecewiseServer() override;
    PiecewiseServer(const PiecewiseServer&) = delete;
    PiecewiseServer& operator=(const PiecewiseServer&) = delete;

    // The near end, connected, for the client to read from.
    FileDescriptor takeClientSocket();

private:
    void sendWhenRead();
    bool clientHasUnread() const;

    std::string answer_;
    std::vector<std::size_t> pieceSizes_;
    std::size_t sent_ = 0;
    std::size_t nextPiece_ = 0;
    int serverFd_ = -1;
    int clientFd_ = -1; // owned by the caller once taken
    FileDescriptor clientOwned_;
    QTimer pump_;
};

} // namespace quelmor::fuzz
