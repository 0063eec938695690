// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/FileDescriptor.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QSocketNotifier;

namespace quelmor {

// The launcher's end of a pipe that carries a player's error output: read as
// it comes, on the event loop, and kept only as its last bytes, enough for
// the line that tells why a player failed however much it writes. Once this
// end is closed, the player's writes to it fail with EPIPE and go nowhere.
class ErrorOutput
{
public:
    // The last bytes kept: a message is a line, and a line is short.
    static constexpr std::size_t kKept = 4096;

    // Opens the pipe; isOpen() tells whether that could be done.
    ErrorOutput();
    ~ErrorOutput();
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    bool isOpen() const { return reading_.isOpen(); }
    // The end the player writes to, as its standard error.
    int writeEnd() const { return writing_.get(); }
    // Once the player holds its own copy of the writing end: the pipe then
    // ends when the player and whatever it started have let go of it.
    void closeWriteEnd() { writing_.close(); }

    // Reads what the pipe still holds, then closes this end.
    void finish();
    // The last line kept, without its line end; empty when there is none.
    QString lastLine() const;
    // The last lines kept that hold more than white space, the latest last,
    // each trimmed and cut as lastLine() cuts it.
    QStringList lastLines(qsizetype count) const;

private:
    // One read: false at the pipe's end or on an error, which closes it.
    bool readSome();
    void keep(const char* bytes, std::size_t size);
    void close();

    FileDescriptor reading_;
    FileDescriptor writing_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // A ring: the bytes written last end at `end_`, and before them come
    // those written earlier, the oldest at `end_` once it has gone round.
    std::array<char, kKept> kept_{};
    std::size_t end_ = 0;
    bool wrapped_ = false;
};

} // namespace quelmor
