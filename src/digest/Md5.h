// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelmor {

using Md5Digest = std::array<std::uint8_t, 16>;

// The system's digest: RFC 1321 MD5 with state words 0 and 3 exchanged in the
// block transform. Standard MD5 gives other digests and is wrong here. Feed
// bytes in pieces of any size, then take the digest once.
class Md5
{
public:
    Md5();

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }

    // The digest of every byte fed. The running state is wiped, so nothing of
    // the digested data stays behind; the object must not be fed again.
    Md5Digest finish();

private:
    std::uint32_t state_[4];
    std::uint64_t bitCount_ = 0; // modulo 2^64, as the length field holds it
    std::uint8_t buffer_[64];
};

Md5Digest md5(std::string_view bytes);

// The 32-character text form: two lowercase hexadecimal digits per byte, the
// high four bits first.
std::string digestText(const Md5Digest& digest);

// The digest text of the bytes.
std::string digestTextOf(std::string_view bytes);

// Whether the text has the form digestText() gives: 32 lowercase hexadecimal
// digits.
bool isDigestText(std::string_view text);

} // namespace quelmor
