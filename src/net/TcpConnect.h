#pragma once

#include "core/FileDescriptor.h"

#include <QHostAddress>
#include <QList>
#include <cstdint>

namespace quelmor {

class TransferWait;

// Connects a TCP socket to the first of the addresses that accepts, without
// blocking the event loop, and returns its descriptor for a Qt socket to take
// over. Our own connect, because only it keeps the system's error number for
// the failure text: HttpError "connect failed: error #N (...)".
FileDescriptor connectTcp(const QList<QHostAddress>& addresses, std::uint16_t port,
                          TransferWait& wait);

} // namespace quelmor
