// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpTransfer.h"

#include "net/DocumentEvents.h"
#include "net/HttpClient.h"
#include "net/HttpConnection.h"
#include "net/HttpError.h"
#include "net/HttpRequest.h"
#include "net/HttpResponseRules.h"
#include "net/ResponseReader.h"
#include "net/UrlResolve.h"

namespace quelmor {

HttpTransfer::HttpTransfer(HttpClient& client, std::string url, DocumentSink& sink)
    : client_(&client), url_(std::move(url)), sink_(sink), limits_(client.timeLimits())
{
    silenceLimit_.setSingleShot(true);
    silenceLimit_.setInterval(limits_.silence);
    connect(&silenceLimit_, &QTimer::timeout, this, &HttpTransfer::fallSilent);
    // The request goes out at once; its end is told from the event loop,
    // after the owner has had the transfer handed back.
    request();
}

HttpTransfer::~HttpTransfer()
{
    // An abandoned document that had begun still gets its end.
    if (!finished_ && document_)
        document_->end();
}

void HttpTransfer::request()
{
    header_ = {};
    parts_ = splitUrl(url_);
    if (defaultPort(parts_.scheme) == 0)
        return fail(parts_.scheme + " is not implemented");
    if (parts_.host.empty())
        return fail("can't resolve hostname to IP address", "host not found");
    if (!parts_.port)
        return fail("invalid port: " + parts_.portText);

    // The connection kept by the last response of this transfer, or else of
    // the client's last transfer, serves when it leads to the same server and
    // is still good for a request.
    auto kept = std::move(kept_);
    if (!kept && client_)
        kept = client_->takeKept();
    if (kept && kept->origin() == parts_.origin() && kept->isOpen() && !kept->hasUnaskedBytes()) {
        connection_ = std::move(kept);
        mayReconnect_ = true;
        send();
        return;
    }
    if (kept)
        retired_.push_back(std::move(kept));
    mayReconnect_ = false;
    openConnection();
}

void HttpTransfer::openConnection()
{
    // The connection keeps its own limit until the request can go.
    silenceLimit_.stop();
    connection_ = std::make_unique<HttpConnection>(parts_, limits_);
    connect(connection_.get(), &HttpConnection::ready, this, &HttpTransfer::send);
    connect(connection_.get(), &HttpConnection::failed, this,
            [this](const std::string& why, const std::string& cause) { fail(why, cause); });
    connection_->open();
}

void HttpTransfer::send()
{
    document_ = std::make_unique<DocumentEvents>(sink_);
    reader_ = std::make_unique<ResponseReader>(
        [this](std::string_view piece) { return document_->deliver(piece); });
    connect(connection_.get(), &HttpConnection::readable, this, &HttpTransfer::readResponse);
    connect(connection_.get(), &HttpConnection::closed, this, &HttpTransfer::connectionClosed);
    connection_->write(requestBytes(parts_));
    silenceLimit_.start();
}

void HttpTransfer::readResponse()
{
    std::string bytes;
    if (!connection_->readInto(bytes))
        return;
    silenceLimit_.start();
    bool over = false;
    try {
        over = reader_->feed(bytes);
    } catch (const HttpError& error) {
        document_->end();
        return fail(error.message());
    }
    if (over)
        responseOver();
}

void HttpTransfer::connectionClosed()
{
    // What arrived before the end is read first; it may end the response.
    const HttpConnection* closing = connection_.get();
    readResponse();
    if (finished_ || connection_.get() != closing)
        return;
    bool responded = false;
    try {
        responded = reader_->finish();
    } catch (const HttpError& error) {
        document_->end();
        return fail(error.message());
    }
    if (responded)
        return responseOver();
    if (!mayReconnect_)
        return fail("connection closed without a response");
    mayReconnect_ = false;
    detach(connection_);
    openConnection();
}

void HttpTransfer::responseOver()
{
    header_ = reader_->header();
    document_->end();
    const bool sinkFailed = document_->sinkFailed();
    document_.reset();
    if (!sinkFailed && header_.keepAlive && reader_->endedCleanly() && !reader_->hasSurplus() &&
        connection_->isOpen() && !connection_->hasUnaskedBytes()) {
        QObject::disconnect(connection_.get(), nullptr, this, nullptr);
        kept_ = std::move(connection_);
    } else {
        // The rest of a response whose sink failed is dropped with its connection.
        detach(connection_);
    }
    if (!sinkFailed && header_.location) {
        if (relocations_ == HttpClient::kMaxRelocations) {
            relocatedTooOften_ = true;
            return succeed();
        }
        ++relocations_;
        url_ = resolveLocation(url_, *header_.location);
        return request();
    }
    if (statusRaises(header_.status))
        return fail(header_.reason, statusText());
    succeed();
}

std::string HttpTransfer::statusText() const
{
    if (header_.status == 0)
        return {};
    std::string text = "HTTP " + std::to_string(header_.status);
    if (!header_.reason.empty())
        text += ' ' + header_.reason;
    return text;
}

// No byte came for the silence time limit: the server is taken to be gone,
// and a document that had begun ends there.
void HttpTransfer::fallSilent()
{
    if (document_)
        document_->end();
    const std::string why = "no answer for " + secondsText(limits_.silence);
    fail(why, why);
}

void HttpTransfer::fail(std::string why, std::string cause)
{
    failure_ = std::move(why);
    cause_ = std::move(cause);
    finish();
}

void HttpTransfer::succeed()
{
    finish();
}

void HttpTransfer::finish()
{
    if (std::exchange(finished_, true))
        return;
    silenceLimit_.stop();
    document_.reset();
    detach(connection_);
    if (kept_ && client_)
        client_->keep(std::move(kept_));
    detach(kept_);
    // Its owner may destroy the transfer on finished(), which must not happen
    // while a connection of its is signalling.
    QMetaObject::invokeMethod(
        this,
        [this] {
            retired_.clear();
            emit finished();
        },
        Qt::QueuedConnection);
}

void HttpTransfer::detach(std::unique_ptr<HttpConnection>& connection)
{
    if (!connection)
        return;
    QObject::disconnect(connection.get(), nullptr, this, nullptr);
    retired_.push_back(std::move(connection));
}

} // namespace quelmor
