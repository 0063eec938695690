// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/SocketWatch.h"

#include <QSocketNotifier>

namespace quelmor {

// Shared with a running call, so that a watch destroyed by its own `ready`
// does not pull the function from under it.
struct SocketWatch::Call
{
    std::function<void()> ready;
    bool running = false;
};

SocketWatch::SocketWatch(int socket, For what, std::function<void()> ready)
    : notifier_(new QSocketNotifier(
          qintptr(socket), what == For::Reading ? QSocketNotifier::Read : QSocketNotifier::Write)),
      call_(std::make_shared<Call>(Call{std::move(ready)}))
{
    QObject::connect(notifier_, &QSocketNotifier::activated, [weak = std::weak_ptr(call_)] {
        if (const auto call = weak.lock()) {
            call->running = true;
            call->ready();
            call->running = false;
        }
    });
}

SocketWatch::~SocketWatch()
{
    // Disabled first: the socket may be closed, and its number taken by
    // another, before a notifier signalling this very moment goes.
    notifier_->setEnabled(false);
    notifier_->disconnect();
    if (call_->running)
        notifier_->deleteLater();
    else
        delete notifier_;
}

void SocketWatch::setEnabled(bool enabled)
{
    notifier_->setEnabled(enabled);
}

} // namespace quelmor
