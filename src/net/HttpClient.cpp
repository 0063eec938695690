#include "net/HttpClient.h"

#include "net/HttpConnection.h"
#include "net/HttpError.h"
#include "net/HttpTransfer.h"

namespace quelmor {

class HttpClient::Private
{
public:
    class Registration;

    // The connection the last answer asked to keep, between transfers.
    std::unique_ptr<HttpConnection> kept;
    // The transfer under way, on the stack of get().
    HttpTransfer* transfer = nullptr;
};

// Marks the client busy for one get() and takes the kept connection back,
// unless the client was destroyed meanwhile.
class HttpClient::Private::Registration
{
public:
    Registration(Private& owner, HttpTransfer& transfer) : owner_(owner), transfer_(transfer)
    {
        owner_.transfer = &transfer_;
    }
    ~Registration()
    {
        if (transfer_.isOwnerGone())
            return;
        owner_.transfer = nullptr;
        owner_.kept = transfer_.takeKept();
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Private& owner_;
    HttpTransfer& transfer_;
};

HttpClient::HttpClient(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

HttpClient::~HttpClient()
{
    if (d_->transfer)
        d_->transfer->ownerGone();
}

int HttpClient::get(const std::string& url, DocumentSink& sink)
{
    if (d_->transfer)
        throw HttpError("HTTP client is busy");
    HttpTransfer transfer(sink, std::move(d_->kept));
    const Private::Registration registration(*d_, transfer);
    transfer.run(url);
    return transfer.statusCode();
}

} // namespace quelmor
