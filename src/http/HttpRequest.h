// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quelmor {

struct UrlParts;

// The whole request for one GET, byte for byte: the request line with HTTP/1.0,
// Accept, User-Agent and Host, each ended by CR LF, then the empty line. The
// form is fixed because the publishers' servers were set up against it.
std::string requestBytes(const UrlParts& url);

// The path as it can stand in a request line: control bytes, space and bytes of
// 0x7F and above become %XX; every other byte, "%" included, stays as it is.
std::string requestLinePath(std::string_view path);

} // namespace quelmor
