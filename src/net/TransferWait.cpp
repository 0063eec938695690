/*
 * Holds a transfer in place until there is news, in a nested event loop that wake() quits or, for
 * a descriptor, in a short poll first. Signals, a termination request and ownerGone() all go
 * through wake(), so throwIfAbandoned() runs again after the loop to tell news from an abandoned
 * transfer.
 */
#include "net/TransferWait.h"

#include "core/Termination.h"
#include "net/HttpError.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <cerrno>
#include <poll.h>

namespace quelmor {

TransferWait::TransferWait(std::chrono::milliseconds quickWait) : quickWait_(quickWait)
{
    connect(&Termination::instance(), &Termination::requested, this, &TransferWait::wake);
}

TransferWait::~TransferWait() = default;

void TransferWait::wait()
{
    throwIfAbandoned();
    QEventLoop loop;
    loop_ = &loop;
    woken_ = false;
    loop.exec();
    loop_ = nullptr;
    // Only wake() ends our loop; when it ended otherwise the application is
    // leaving its loops, and every later exec() would return at once.
    if (!woken_)
        loopLeftFromOutside_ = true;
    throwIfAbandoned();
}

void TransferWait::waitForDescriptor(int fd, Ready ready)
{
    throwIfAbandoned();
    pump_.pumpIfDue();
    // Events handled by the pump may have abandoned the transfer, so this is asked again before
    // polling.
    throwIfAbandoned();
    pollfd descriptor{fd, short(ready == Ready::ToRead ? POLLIN : POLLOUT), 0};
    int result;
    do
        result = ::poll(&descriptor, 1, int(quickWait_.count()));
    while (result < 0 && errno == EINTR);
    // Only 0 means the time ran out. Readiness and a failed poll both return, leaving the error to
    // the caller's next read or write.
    if (result != 0)
        return;
    QSocketNotifier notifier(qintptr(fd), ready == Ready::ToRead ? QSocketNotifier::Read
                                                                 : QSocketNotifier::Write);
    connect(&notifier, &QSocketNotifier::activated, this, &TransferWait::wake);
    wait();
}

void TransferWait::wake()
{
    woken_ = true;
    if (loop_)
        loop_->quit();
}

void TransferWait::ownerGone()
{
    ownerGone_ = true;
    wake();
}

void TransferWait::throwIfAbandoned() const
{
    if (ownerGone_ || loopLeftFromOutside_ || terminateRequested())
        throw HttpError("Connection aborted on request");
}

} // namespace quelmor
