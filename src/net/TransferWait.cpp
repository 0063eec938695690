#include "net/TransferWait.h"

#include "core/Termination.h"
#include "net/HttpError.h"

#include <QEventLoop>

namespace quelmor {

TransferWait::TransferWait()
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
