// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ErrorOutput.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quelmor {
namespace {

// One read: a quarter of a pipe's usual 64 KiB, so that a talkative player
// is read in few wake-ups of the event loop.
constexpr std::size_t kChunk = 16 * 1024;
// What finish() reads at most: the most a pipe holds for a user
// (fs.pipe-max-size), so that a writer the player left behind cannot keep
// the launcher reading.
constexpr qsizetype kDrainLimit = 1024 * 1024;
// The longest last line shown: one line of a message box.
constexpr qsizetype kShownLine = 300;

} // namespace

ErrorOutput::ErrorOutput()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    reading_ = FileDescriptor(ends[0]);
    writing_ = FileDescriptor(ends[1]);
    // The launcher's end only: the player writes as it always does.
    ::fcntl(reading_.get(), F_SETFL, ::fcntl(reading_.get(), F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(qintptr(reading_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { readSome(); });
}

ErrorOutput::~ErrorOutput()
{
    close();
}

bool ErrorOutput::readSome()
{
    if (!reading_.isOpen())
        return false;
    char chunk[kChunk];
    ssize_t n;
    do
        n = ::read(reading_.get(), chunk, sizeof chunk);
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN)
        return false;
    if (n <= 0) {
        // Nothing more comes; the end stays open until it is let go.
        notifier_->setEnabled(false);
        return false;
    }
    keep(chunk, std::size_t(n));
    return true;
}

void ErrorOutput::keep(const char* bytes, std::size_t size)
{
    if (size >= kKept) {
        std::memcpy(kept_.data(), bytes + size - kKept, kKept);
        end_ = 0;
        wrapped_ = true;
        return;
    }
    const std::size_t first = std::min(size, kKept - end_);
    std::memcpy(kept_.data() + end_, bytes, first);
    std::memcpy(kept_.data(), bytes + first, size - first);
    wrapped_ = wrapped_ || end_ + size >= kKept;
    end_ = (end_ + size) % kKept;
}

void ErrorOutput::finish()
{
    for (qsizetype read = 0; read < kDrainLimit && readSome(); read += qsizetype(kChunk)) {
    }
    close();
}

void ErrorOutput::close()
{
    notifier_.reset();
    reading_.close();
    writing_.close();
}

QString ErrorOutput::lastLine() const
{
    const QStringList lines = lastLines(1);
    return lines.isEmpty() ? QString() : lines.front();
}

QStringList ErrorOutput::lastLines(qsizetype count) const
{
    QByteArray kept;
    if (wrapped_)
        kept.append(kept_.data() + end_, qsizetype(kKept - end_));
    kept.append(kept_.data(), qsizetype(end_));
    // A carriage return ends a line as a terminal shows it, too.
    QStringList lines;
    qsizetype end = kept.size();
    while (end > 0 && lines.size() < count) {
        qsizetype start = end;
        while (start > 0 && kept[start - 1] != '\n' && kept[start - 1] != '\r')
            --start;
        const QString line = QString::fromUtf8(kept.mid(start, end - start)).trimmed();
        if (!line.isEmpty())
            lines.prepend(line.left(kShownLine));
        end = start - 1;
    }
    return lines;
}

} // namespace quelmor
