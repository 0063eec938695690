#pragma once

#include "core/FileDescriptor.h"
#include "net/HttpConnection.h"

#include <memory>

namespace quelmor {

// An http connection on a socket of our own: a GET costs the few system calls
// it needs (a write, a wait, the reads), which a Qt socket multiplies with its
// notifiers, probes and wake-ups.
class PlainConnection final : public HttpConnection
{
public:
    PlainConnection(FileDescriptor socket, std::string origin);

    void attach(TransferWait& wait) override { wait_ = &wait; }
    bool isConnected() const override { return open_; }
    bool hasUnaskedBytes() const override;
    void write(std::string_view bytes) override;
    bool readInto(std::string& bytes) override;
    void waitForNews() override;

private:
    FileDescriptor socket_;
    std::unique_ptr<char[]> buffer_;
    TransferWait* wait_ = nullptr;
    bool open_ = true;
};

} // namespace quelmor
