#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTcpSocket;

namespace quelmor {

struct UrlParts;
class TransferWait;

// One connection to a server, plain or over TLS, that may outlive the
// transfer that opened it when the server asks to keep it.
class HttpConnection
{
public:
    // Looks up the host, connects and, for https, completes the TLS handshake
    // with the system's certificates and full verification of the certificate
    // and the host name. Raises HttpError when any step fails.
    static std::unique_ptr<HttpConnection> open(const UrlParts& url, TransferWait& wait);

    HttpConnection(std::unique_ptr<QTcpSocket> socket, std::string origin);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    const std::string& origin() const { return origin_; }

    // From now on the socket's news wake this wait instead of an earlier one.
    void attach(TransferWait& wait);

    bool isConnected() const;
    // Bytes arrived that no request asked for yet: the connection cannot carry
    // another request, since its answer could not be told from them.
    bool hasUnaskedBytes() const;
    void write(std::string_view bytes);
    // Whatever has arrived and not been read yet.
    QByteArray read();

private:
    void startTls(const std::string& host, TransferWait& wait);

    std::unique_ptr<QTcpSocket> socket_;
    std::string origin_;
    std::vector<QMetaObject::Connection> wakers_;
};

} // namespace quelmor
