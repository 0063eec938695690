/*
 * Sends a request and reads its answer over one socket, waiting in the attached TransferWait when
 * a send finds no room or the caller asks for news. attach() must come before either wait, since
 * wait_ starts out null. Once a send or a read clears open_, write() and readInto() do nothing
 * more.
 */
#include "net/PlainConnection.h"

#include "net/HttpError.h"
#include "net/TransferWait.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace quelmor {
namespace {

// What one read takes at most: a logo or two, or a good part of a control file.
constexpr std::size_t kReadSize = 64 * 1024;

} // namespace

PlainConnection::PlainConnection(FileDescriptor socket, std::string origin)
    : HttpConnection(std::move(origin)), socket_(std::move(socket)),
      buffer_(std::make_unique_for_overwrite<char[]>(kReadSize))
{}

bool PlainConnection::hasUnaskedBytes() const
{
    // MSG_PEEK leaves the byte queued for a later read; an ended connection (0) or an error (-1)
    // gives false as well.
    char byte;
    return ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void PlainConnection::write(std::string_view bytes)
{
    while (!bytes.empty() && open_) {
        // Without MSG_DONTWAIT here, reaching the wait below depends on a non-blocking descriptor,
        // such as connectTcp() makes. MSG_NOSIGNAL turns a SIGPIPE into an error.
        const auto n = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_->waitForDescriptor(socket_.get(), TransferWait::Ready::ToWrite);
        } else if (n < 0 && errno != EINTR) {
            // The server went away: the answer's reading finds the end.
            open_ = false;
        }
    }
}

bool PlainConnection::readInto(std::string& bytes)
{
    if (!open_)
        return false;
    ssize_t n;
    do
        n = ::recv(socket_.get(), buffer_.get(), kReadSize, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    // With EAGAIN the result is false but open_ stays true, so isConnected() tells "nothing yet"
    // from the end.
    if (n > 0)
        bytes.append(buffer_.get(), std::size_t(n));
    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        open_ = false;
    return n > 0;
}

void PlainConnection::waitForNews()
{
    wait_->waitForDescriptor(socket_.get(), TransferWait::Ready::ToRead);
}

} // namespace quelmor
