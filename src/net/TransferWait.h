#pragma once

#include "core/EventPump.h"

#include <QObject>
#include <chrono>

class QEventLoop;

namespace quelmor {

// How a transfer waits for the network: a nested event loop, so the window
// paints, moves and can be closed meanwhile, and the sockets' news wake it.
// A request to terminate, the client's destruction or the application
// leaving its loops end every wait for good.
class TransferWait : public QObject
{
public:
    // A near server (this machine, the local network) answers within this.
    // Its answer is waited for by one poll, without the rounds of an event
    // loop; a far one's with the event loop running.
    static constexpr std::chrono::milliseconds kQuickWait{2};

    explicit TransferWait(std::chrono::milliseconds quickWait = kQuickWait);
    ~TransferWait() override;

    // Returns once wake() was called; raises HttpError "Connection aborted
    // on request" when the transfer is to be abandoned instead.
    void wait();
    void wake();

    enum class Ready
    {
        ToRead,
        ToWrite
    };
    // Returns once the descriptor is ready, or has an error the next read or
    // write reports. The window's events go through at least every frame,
    // also when every wait ends within the quick poll; raises as wait() does.
    void waitForDescriptor(int fd, Ready ready);

    // The client is being destroyed: the transfer must not touch it again.
    void ownerGone();
    bool isOwnerGone() const { return ownerGone_; }

    // Raises "Connection aborted on request" when the transfer is to be abandoned.
    void throwIfAbandoned() const;

private:
    std::chrono::milliseconds quickWait_;
    EventPump pump_;
    QEventLoop* loop_ = nullptr;
    bool woken_ = false;
    bool loopLeftFromOutside_ = false;
    bool ownerGone_ = false;
};

} // namespace quelmor
