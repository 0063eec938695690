// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace quelmor {

// Runs `work` on a thread of its own, so that the event loop goes on
// meanwhile, and calls `done` with its result on the receiver's thread, from
// the event loop. Nothing ever waits for the thread: once the receiver is
// gone, the result is dropped, and a program that ends meanwhile ends at once.
// Returns false, having run nothing, when no thread can be had.
template <typename Work, typename Done>
bool runInBackground(QObject* receiver, Work work, Done done)
{
    // What the thread shares with the receiver: whom to tell, while anyone listens.
    struct Channel
    {
        std::mutex mutex;
        QObject* receiver;
    };
    auto channel = std::make_shared<Channel>();
    channel->receiver = receiver;
    QObject::connect(receiver, &QObject::destroyed, [channel] {
        const std::lock_guard lock(channel->mutex);
        channel->receiver = nullptr;
    });
    try {
        std::thread([channel, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            const std::lock_guard lock(channel->mutex);
            if (channel->receiver)
                QMetaObject::invokeMethod(
                    channel->receiver,
                    [done = std::move(done), result = std::move(result)]() mutable {
                        done(std::move(result));
                    },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

} // namespace quelmor
