// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quelmor {
namespace {

// Carries a signal into the event loop through a pipe: the handler writes a byte, the notifier
// sees the read end ready, and drain() emits received(). The handler reaches the pipe through one
// global, so it is set before the handlers go in and cleared after they are out.
constexpr std::array kQuitSignals{SIGTERM, SIGINT};

// The one thing a signal handler may touch: where to write its byte.
volatile std::sig_atomic_t writeFd = -1;

extern "C" void onQuitSignal(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const auto written = ::write(writeFd, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    int ends[2];
    // Without a pipe no handler is installed, and the signals keep the action they had.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = FileDescriptor(ends[0]);
    writeEnd_ = FileDescriptor(ends[1]);
    writeFd = writeEnd_.get();
    notifier_ = std::make_unique<QSocketNotifier>(qintptr(readEnd_.get()), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);
    struct sigaction action
    {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    for (const int signal : kQuitSignals)
        std::signal(signal, SIG_DFL);
    writeFd = -1;
}

void QuitSignals::drain()
{
    char bytes[64];
    // Ends when the non-blocking pipe is empty; signals that came close together give one
    // received().
    while (::read(readEnd_.get(), bytes, sizeof bytes) > 0) {
    }
    emit received();
}

} // namespace quelmor
