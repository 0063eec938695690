// SPDX-License-Identifier: GPL-3.0-or-later
// EventLoop.h on Linux: Qt's event loop of the application object's thread.
#include "platform/EventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <system_error>
#include <thread>
#include <utility>

namespace quelmor {

void postLater(std::weak_ptr<void> ownerToken, std::function<void()> work)
{
    // Queued to the application object, which lives on the loop's thread, so
    // any thread may post; the owner is looked at only there, where it dies.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [ownerToken = std::move(ownerToken), work = std::move(work)] {
            if (!ownerToken.expired())
                work();
        },
        Qt::QueuedConnection);
}

bool startThread(std::function<void()> work)
{
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

struct Timer::State
{
    QTimer* timer = nullptr;
    // What the timer's signal reaches: shared with a running call, so that a
    // timer destroyed by its own `expired` does not pull it from under it.
    struct Call
    {
        std::function<void()> expired;
        bool running = false;
    };
    std::shared_ptr<Call> call;
};

Timer::Timer(std::function<void()> expired) : state_(std::make_unique<State>())
{
    state_->timer = new QTimer;
    state_->timer->setSingleShot(true);
    // What it times are limits told to a person in seconds: a coarse timer
    // may end up to a twentieth of its interval early, 1.5 s of a 30 s limit.
    state_->timer->setTimerType(Qt::PreciseTimer);
    state_->call = std::make_shared<State::Call>(State::Call{std::move(expired)});
    QObject::connect(state_->timer, &QTimer::timeout, [weak = std::weak_ptr(state_->call)] {
        if (const auto call = weak.lock()) {
            call->running = true;
            call->expired();
            call->running = false;
        }
    });
}

Timer::~Timer()
{
    state_->timer->disconnect();
    state_->timer->stop();
    // A timer signalling this very moment goes once its signal is over.
    if (state_->call->running)
        state_->timer->deleteLater();
    else
        delete state_->timer;
}

void Timer::start(std::chrono::milliseconds interval)
{
    state_->timer->start(interval);
}

void Timer::stop()
{
    state_->timer->stop();
}

bool Timer::isActive() const
{
    return state_->timer->isActive();
}

} // namespace quelmor
