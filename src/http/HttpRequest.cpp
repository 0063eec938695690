// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/HttpRequest.h"

#include "http/UrlParts.h"

namespace quelmor {

namespace {

// Builds the bytes of a GET request from the parts of an address. requestBytes() sets the path,
// escaped by requestLinePath(), and the host among fixed header lines.
constexpr std::string_view kAccept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr std::string_view kUserAgent = "Mozilla/4.0 (compatible; ICS)";

} // namespace

std::string requestLinePath(std::string_view path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // CR and LF become %0D and %0A, so a path cannot end the request line early. "a b" becomes
        // "a%20b", which would itself pass unchanged.
        if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string requestBytes(const UrlParts& url)
{
    std::string host = url.host;
    // The port is named only when its text differs from the scheme's default number.
    if (url.portText != std::to_string(defaultPort(url.scheme)))
        host += ":" + url.portText;

    std::string request;
    request += "GET " + requestLinePath(url.path) + " HTTP/1.0\r\n";
    request += "Accept: " + std::string(kAccept) + "\r\n";
    request += "User-Agent: " + std::string(kUserAgent) + "\r\n";
    request += "Host: " + host + "\r\n";
    request += "\r\n";
    return request;
}

} // namespace quelmor
