#pragma once

#include <memory>
#include <string>
#include <string_view>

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

    virtual ~HttpConnection() = default;
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    const std::string& origin() const { return origin_; }

    // From now on the connection's news go to this transfer's wait.
    virtual void attach(TransferWait& wait) = 0;

    virtual bool isConnected() const = 0;
    // Bytes arrived that no request asked for yet: the connection cannot carry
    // another request, since its answer could not be told from them.
    virtual bool hasUnaskedBytes() const = 0;
    virtual void write(std::string_view bytes) = 0;
    // Appends whatever has arrived and not been read yet; false when nothing had.
    virtual bool readInto(std::string& bytes) = 0;
    // Returns once there may be news: bytes, the end of the connection, an error.
    virtual void waitForNews() = 0;

protected:
    explicit HttpConnection(std::string origin) : origin_(std::move(origin)) {}

private:
    std::string origin_;
};

} // namespace quelmor
