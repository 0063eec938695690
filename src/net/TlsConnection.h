#pragma once

#include "net/HttpConnection.h"

#include <QMetaObject>
#include <memory>
#include <vector>

class QSslSocket;

namespace quelmor {

// An https connection: Qt's TLS socket, with the system's certificates and
// full verification of the certificate and the host name.
class TlsConnection final : public HttpConnection
{
public:
    TlsConnection(std::unique_ptr<QSslSocket> socket, std::string origin);
    ~TlsConnection() override;

    // Completes the handshake; raises HttpError when it fails.
    void startTls(const std::string& host);

    void attach(TransferWait& wait) override;
    bool isConnected() const override;
    bool hasUnaskedBytes() const override;
    void write(std::string_view bytes) override;
    bool readInto(std::string& bytes) override;
    void waitForNews() override;

private:
    std::unique_ptr<QSslSocket> socket_;
    TransferWait* wait_ = nullptr;
    std::vector<QMetaObject::Connection> wakers_;
};

} // namespace quelmor
