// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/HttpClient.h"

#include "net/HttpConnection.h"
#include "net/HttpTransfer.h"

namespace quelmor {

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient::~HttpClient() = default;

std::unique_ptr<HttpTransfer> HttpClient::get(std::string url, DocumentSink& sink)
{
    return std::unique_ptr<HttpTransfer>(new HttpTransfer(*this, std::move(url), sink));
}

// Moving out leaves kept_ null, so until the next keep() a further call gets null.
std::unique_ptr<HttpConnection> HttpClient::takeKept()
{
    return std::move(kept_);
}

void HttpClient::keep(std::unique_ptr<HttpConnection> connection)
{
    // A connection still kept is destroyed by the assignment, and so dropped: one is held at a
    // time.
    kept_ = std::move(connection);
}

} // namespace quelmor
