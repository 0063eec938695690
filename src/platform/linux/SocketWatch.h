// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quelmor {

// The event loop's watch over a socket, to read from it or to write to it:
// `ready` runs from the loop whenever the socket is ready while the watch is
// enabled. The watch may be destroyed from its own `ready`.
class SocketWatch
{
public:
    enum class For
    {
        Reading,
        Writing
    };

    SocketWatch(int socket, For what, std::function<void()> ready);
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    void setEnabled(bool enabled);

private:
    struct Call;

    QSocketNotifier* notifier_;
    std::shared_ptr<Call> call_;
};

} // namespace quelmor
