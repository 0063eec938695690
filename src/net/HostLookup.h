#pragma once

#include <QHostAddress>
#include <QList>
#include <string>

namespace quelmor {

class TransferWait;

// The addresses of a host, looked up by Qt's asynchronous host lookup while
// the transfer waits. Raises HttpError "can't resolve hostname to IP
// address" when there are none, and the wait's abandonment when abandoned.
QList<QHostAddress> lookUpHost(const std::string& host, TransferWait& wait);

} // namespace quelmor
