#include "HttpCli.h"

#include "Exceptions.h"
#include "HttpConnection.h"
#include "HttpTransfer.h"

namespace quelmor {

class THttpCli::Private
{
public:
    class Registration;

    // The connection the last answer asked to keep, between transfers.
    std::unique_ptr<HttpConnection> kept;
    // The transfer under way, on the stack of Get.
    HttpTransfer* transfer = nullptr;
    int status = 0;
};

// Marks the client busy for one Get and takes the transfer's results back,
// unless the client was destroyed meanwhile.
class THttpCli::Private::Registration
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
        owner_.status = transfer_.statusCode();
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    Private& owner_;
    HttpTransfer& transfer_;
};

THttpCli::THttpCli(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

THttpCli::~THttpCli()
{
    if (d_->transfer)
        d_->transfer->ownerGone();
}

void THttpCli::Get()
{
    if (d_->transfer)
        throw EHttpException("HTTP client is busy");
    HttpTransfer transfer(*this, std::move(d_->kept));
    const Private::Registration registration(*d_, transfer);
    transfer.run(URL);
}

int THttpCli::StatusCode() const
{
    return d_->transfer ? d_->transfer->statusCode() : d_->status;
}

} // namespace quelmor
