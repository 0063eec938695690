// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpClient.h"

#include "http/HttpTransfer.h"
#include "http/KeptConnection.h"

namespace quelmor {

// Starts transfers that share the client's one place for a kept connection; a transfer holds that
// place weakly, so it does not keep it alive.
HttpClient::HttpClient() : kept_(std::make_shared<KeptConnection>()) {}

HttpClient::~HttpClient() = default;

std::unique_ptr<HttpTransfer> HttpClient::get(std::string url, BodySink& sink, Ended ended)
{
    return std::unique_ptr<HttpTransfer>(
        new HttpTransfer(kept_, limits_, std::move(url), sink, std::move(ended)));
}

} // namespace quelmor
