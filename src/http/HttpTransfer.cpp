// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpTransfer.h"

#include "http/BodySink.h"
#include "http/HttpRequest.h"
#include "http/HttpResponseRules.h"
#include "http/ResponseReader.h"
#include "http/UrlResolve.h"

#include <utility>

namespace quelmor {

HttpTransfer::HttpTransfer(std::weak_ptr<KeptConnection> clientsKept, const TimeLimits& limits,
                           std::string url, BodySink& sink, HttpClient::Ended ended)
    : clientsKept_(std::move(clientsKept)), limits_(limits), url_(std::move(url)), sink_(sink),
      whenEnded_(std::move(ended)), silenceLimit_([this] { fallSilent(); }),
      lowSpeedLimit_([this] { endSpeedWindow(); })
{
    // The request goes out at once; its end is told from the event loop,
    // after the owner has had the transfer handed back.
    request();
}

HttpTransfer::~HttpTransfer()
{
    // An abandoned body that had begun still gets its end.
    endBody();
}

void HttpTransfer::request()
{
    header_ = {};
    parts_ = splitUrl(url_);
    if (defaultPort(parts_.scheme) == 0)
        return fail({Failure::Kind::Unsupported, parts_.scheme + " is not implemented"});
    if (parts_.host.empty())
        return fail({Failure::Kind::HostNotFound, "host not found"});
    if (!parts_.port)
        return fail({Failure::Kind::Unsupported, "invalid port: " + parts_.portText});

    // The connection kept by the last response of this transfer, or else of
    // the client's last transfer, serves when it leads to the same server and
    // is still good for a request.
    if (const auto client = clientsKept_.lock(); client && !kept_.holdsOne())
        client->passTo(kept_);
    connection_ = kept_.takeFor(parts_.origin());
    if (connection_) {
        connection_->setEvents(*this);
        mayReconnect_ = true;
        send();
        return;
    }
    mayReconnect_ = false;
    openConnection();
}

void HttpTransfer::openConnection()
{
    // The connection keeps its own limit until the request can go.
    silenceLimit_.stop();
    lowSpeedLimit_.stop();
    ConnectionEvents& events = *this;
    connection_ = std::make_unique<Connection>(
        Connection::Address{parts_.scheme == "https", parts_.host, *parts_.port},
        Connection::Limits{limits_.connect, limits_.nextAddressDelay}, events);
}

void HttpTransfer::connected()
{
    send();
}

void HttpTransfer::send()
{
    reader_ = std::make_unique<ResponseReader>([this](std::string_view body) {
        bodyOpen_ = true;
        return sink_.write(body);
    });
    connection_->send(requestBytes(parts_));
    silenceLimit_.start(limits_.silence);
    windowBytes_ = 0;
    lowSpeedLimit_.start(limits_.lowSpeed.time);
}

void HttpTransfer::received()
{
    std::string bytes;
    if (!connection_->takeInto(bytes))
        return;
    silenceLimit_.start(limits_.silence);
    windowBytes_ += bytes.size();
    if (reader_->feed(bytes))
        responseEnded();
}

void HttpTransfer::closed()
{
    // What arrived before the end is read first; it may end the response.
    const Connection* closing = connection_.get();
    received();
    if (ended_ || connection_.get() != closing)
        return;
    if (reader_->connectionClosed())
        return responseEnded();
    if (!mayReconnect_)
        return fail({Failure::Kind::Closed, "connection closed without a response"});
    mayReconnect_ = false;
    openConnection();
}

void HttpTransfer::failed(const ConnectFailure& failure)
{
    using Kind = ConnectFailure::Kind;
    switch (failure.kind) {
    case Kind::HostNotFound:
        return fail({Failure::Kind::HostNotFound, "host not found"});
    case Kind::Refused:
        return fail({Failure::Kind::Refused, "connection refused"});
    case Kind::TimeLimit:
        return fail({Failure::Kind::ConnectTimeLimit,
                     "could not connect within " + secondsText(limits_.connect)});
    case Kind::Tls:
        return fail({Failure::Kind::Tls, failure.reason});
    case Kind::Other:
        break;
    }
    fail({Failure::Kind::Connect, failure.reason});
}

void HttpTransfer::responseEnded()
{
    header_ = reader_->header();
    endBody();
    if (const auto& failure = reader_->failure())
        return fail(*failure);
    const bool stopped = reader_->stopped();
    if (!stopped && header_.keepAlive && reader_->endedCleanly() && !reader_->hasSurplus() &&
        connection_->isOpen() && !connection_->hasUnaskedBytes()) {
        kept_.keep(std::move(connection_), parts_.origin());
    } else {
        // The rest of a response whose sink stopped it is dropped with its
        // connection.
        connection_.reset();
    }
    if (!stopped && header_.location) {
        if (relocations_ == HttpClient::kMaxRelocations)
            return fail({Failure::Kind::TooManyRelocations,
                         "too many relocations (more than " +
                             std::to_string(HttpClient::kMaxRelocations) + ")"});
        ++relocations_;
        url_ = resolveLocation(url_, *header_.location);
        return request();
    }
    if (statusRaises(header_.status))
        return fail({Failure::Kind::Status, statusText()});
    end();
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

void HttpTransfer::endBody()
{
    if (std::exchange(bodyOpen_, false))
        sink_.end();
}

// No byte came for the silence time limit: the server is taken to be gone,
// and a body that had begun ends there.
void HttpTransfer::fallSilent()
{
    endBody();
    fail({Failure::Kind::Silence, "no answer for " + secondsText(limits_.silence)});
}

// A window of the low-speed time has passed. A server that drips, a byte now
// and then, is never silent for long: it is given up when a window brought
// fewer bytes than the limit asks, whether the header or the body was coming.
void HttpTransfer::endSpeedWindow()
{
    const LowSpeedLimit& limit = limits_.lowSpeed;
    if (windowBytes_ >= limit.bytes) {
        windowBytes_ = 0;
        lowSpeedLimit_.start(limit.time);
        return;
    }
    // Nothing at all for as long as the silence limit is the silence's
    // failure, whichever of the two timers the event loop runs first.
    if (windowBytes_ == 0 && limits_.silence <= limit.time)
        return fallSilent();
    endBody();
    fail({Failure::Kind::LowSpeed, "the server sent " + std::to_string(windowBytes_) +
                                       (windowBytes_ == 1 ? " byte" : " bytes") + " in " +
                                       secondsText(limit.time)});
}

void HttpTransfer::fail(Failure failure)
{
    failure_ = std::move(failure);
    end();
}

void HttpTransfer::end()
{
    if (std::exchange(ended_, true))
        return;
    silenceLimit_.stop();
    lowSpeedLimit_.stop();
    endBody();
    connection_.reset();
    if (const auto client = clientsKept_.lock(); client && kept_.holdsOne())
        kept_.passTo(*client);
    kept_.drop();
    // Its owner may destroy the transfer as it hears of the end, which must
    // not happen inside a call of the connection's.
    postLater(lifetime_, [this] {
        const HttpClient::Ended ended = std::move(whenEnded_);
        if (ended)
            ended();
    });
}

} // namespace quelmor
