#include "net/HttpConnection.h"

#include "net/HostLookup.h"
#include "net/HttpError.h"
#include "net/PlainConnection.h"
#include "net/TcpConnect.h"
#include "net/TlsConnection.h"
#include "net/UrlParts.h"

#include <QSslSocket>

namespace quelmor {

std::unique_ptr<HttpConnection> HttpConnection::open(const UrlParts& url, TransferWait& wait)
{
    const auto addresses = lookUpHost(url.host, wait);
    FileDescriptor fd = connectTcp(addresses, *url.port, wait);
    if (url.scheme != "https") {
        auto connection = std::make_unique<PlainConnection>(std::move(fd), url.origin());
        connection->attach(wait);
        return connection;
    }

    auto socket = std::make_unique<QSslSocket>();
    if (!socket->setSocketDescriptor(fd.get()))
        throw HttpError("connect failed: " + socket->errorString().toStdString());
    fd.release(); // the socket owns it now
    auto connection = std::make_unique<TlsConnection>(std::move(socket), url.origin());
    connection->attach(wait);
    connection->startTls(url.host);
    return connection;
}

} // namespace quelmor
