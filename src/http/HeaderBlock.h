// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// Curl and browsers take header lines ended by a bare LF and a status line
// without a reason phrase, and servers send both; Beast takes neither. So the
// header block is found before Beast sees it and handed over in the form it takes.

// The length of the header block at the start of `bytes`: the status line and
// the field lines through the empty line that ends them, each line ended by
// LF with or without a CR before it. None while that empty line has not come;
// `resumeAt` (0 at first) then keeps where the next look, with more bytes,
// starts, so a header that trickles in is not scanned again from its start.
std::optional<std::size_t> headerBlockLength(std::string_view bytes, std::size_t& resumeAt);

// The block with CR LF ending every line and a space after a status code that
// has no reason phrase. Every other CR stays where it is, for Beast to refuse.
std::string rewriteHeaderBlock(std::string_view block);

// Whether `bytes` can still be the start of a status line ("HTTP/", digit, ".",
// digit, space), so that a response that is none fails without waiting for a
// line end that may never come.
bool mayBeginStatusLine(std::string_view bytes);

} // namespace quelmor
