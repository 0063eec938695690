#include "PiecewiseServer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quelmor::fuzz {

PiecewiseServer::PiecewiseServer(std::string answer, std::vector<std::size_t> pieceSizes)
    : answer_(std::move(answer)), pieceSizes_(std::move(pieceSizes))
{
    // A local stream pair: the client reads it as it reads TCP, without
    // ports to run out of when thousands of answers a second are sent.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        std::perror("socketpair");
        std::abort();
    }
    serverFd_ = fds[1];
    clientFd_ = fds[0];
    clientOwned_ = FileDescriptor(fds[0]);
    // Runs whenever the client waits in its event loop.
    pump_.setInterval(0);
    QObject::connect(&pump_, &QTimer::timeout, this, &PiecewiseServer::sendWhenRead);
    pump_.start();
}

PiecewiseServer::~PiecewiseServer()
{
    if (serverFd_ >= 0)
        ::close(serverFd_);
}

FileDescriptor PiecewiseServer::takeClientSocket()
{
    return std::move(clientOwned_);
}

bool PiecewiseServer::clientHasUnread() const
{
    int queued = 0;
    return ::ioctl(clientFd_, FIONREAD, &queued) == 0 && queued > 0;
}

void PiecewiseServer::sendWhenRead()
{
    if (serverFd_ < 0 || clientHasUnread())
        return;
    if (sent_ == answer_.size()) {
        ::close(serverFd_);
        serverFd_ = -1;
        pump_.stop();
        return;
    }
    std::size_t size =
        pieceSizes_.empty() ? answer_.size() : pieceSizes_[nextPiece_++ % pieceSizes_.size()];
    size = std::min(std::max<std::size_t>(size, 1), answer_.size() - sent_);
    for (std::size_t done = 0; done < size;) {
        const auto n = ::send(serverFd_, answer_.data() + sent_ + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) {
            // The client closed its end: nothing more can reach it.
            ::close(serverFd_);
            serverFd_ = -1;
            pump_.stop();
            return;
        }
        done += std::size_t(n);
    }
    sent_ += size;
}

} // namespace quelmor::fuzz
