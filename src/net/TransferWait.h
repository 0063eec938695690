#pragma once

#include <QObject>

class QEventLoop;

namespace quelmor {

// How a transfer waits for the network: a nested event loop, so the window
// paints, moves and can be closed meanwhile, and the sockets' news wake it.
// A request to terminate, the client's destruction or the application
// leaving its loops end every wait for good.
class TransferWait : public QObject
{
public:
    TransferWait();
    ~TransferWait() override;

    // Returns once wake() was called; raises HttpError "Connection aborted
    // on request" when the transfer is to be abandoned instead.
    void wait();
    void wake();

    // The client is being destroyed: the transfer must not touch it again.
    void ownerGone();
    bool isOwnerGone() const { return ownerGone_; }

    // Raises "Connection aborted on request" when the transfer is to be abandoned.
    void throwIfAbandoned() const;

private:
    QEventLoop* loop_ = nullptr;
    bool woken_ = false;
    bool loopLeftFromOutside_ = false;
    bool ownerGone_ = false;
};

} // namespace quelmor
