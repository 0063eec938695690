#include "net/HttpTransfer.h"

#include "net/AnswerReader.h"
#include "net/DocumentEvents.h"
#include "net/HttpAnswerRules.h"
#include "net/HttpClient.h"
#include "net/HttpConnection.h"
#include "net/HttpError.h"
#include "net/HttpRequest.h"
#include "net/UrlParts.h"
#include "net/UrlResolve.h"

namespace quelmor {

HttpTransfer::HttpTransfer(DocumentSink& sink, std::unique_ptr<HttpConnection> kept)
    : sink_(sink), kept_(std::move(kept))
{}

HttpTransfer::~HttpTransfer() = default;

std::unique_ptr<HttpConnection> HttpTransfer::takeKept()
{
    return std::move(kept_);
}

void HttpTransfer::run(std::string url)
{
    for (int relocations = 0;; ++relocations) {
        if (!fetch(url)) {
            // The sink raised: the transfer ends with this answer.
            if (statusRaises(header_.status))
                throw HttpError(header_.reason);
            return;
        }
        if (header_.location) {
            if (relocations == HttpClient::kMaxRelocations)
                return;
            url = resolveLocation(url, *header_.location);
            continue;
        }
        if (statusRaises(header_.status))
            throw HttpError(header_.reason);
        return;
    }
}

std::unique_ptr<HttpConnection> HttpTransfer::keptFor(const std::string& origin)
{
    auto kept = std::move(kept_);
    if (kept && kept->origin() == origin && kept->isConnected() && !kept->hasUnaskedBytes())
        return kept;
    return nullptr;
}

bool HttpTransfer::fetch(const std::string& url)
{
    header_ = {};
    // A transfer that starts after the request to terminate is abandoned at its start.
    wait_.throwIfAbandoned();
    const UrlParts parts = splitUrl(url);
    if (defaultPort(parts.scheme) == 0)
        throw HttpError(parts.scheme + " is not implemented");
    if (parts.host.empty())
        throw HttpError("can't resolve hostname to IP address");
    if (!parts.port)
        throw HttpError("invalid port: " + parts.portText);
    const std::string request = requestBytes(parts);

    auto connection = keptFor(parts.origin());
    // A kept connection the server closed before answering is opened afresh, once.
    bool mayReconnect = connection != nullptr;
    for (;;) {
        if (!connection)
            connection = HttpConnection::open(parts, wait_);
        connection->attach(wait_);
        connection->write(request);

        DocumentEvents document(sink_, wait_);
        AnswerReader reader(*connection, header_, document, wait_);
        bool answered = false;
        try {
            answered = reader.read();
        } catch (...) {
            // A body that had begun gets its end, also when the transfer fails.
            document.end();
            throw;
        }
        if (!answered) {
            if (!mayReconnect)
                throw HttpError("connection closed without an answer");
            mayReconnect = false;
            connection.reset();
            continue;
        }
        document.end();
        if (document.sinkFailed())
            return false;
        if (header_.keepAlive && reader.endedCleanly() && !reader.hasSurplus() &&
            connection->isConnected() && !connection->hasUnaskedBytes())
            kept_ = std::move(connection);
        return true;
    }
}

} // namespace quelmor
