#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelmor {

class StringList;

// The system's digest: RFC 1321 MD5 with state words 0 and 3 exchanged in the
// block transform. Standard MD5 gives other digests and is wrong here.
struct MD5Context
{
    std::uint32_t state[4];
    std::uint32_t count[2]; // message bits fed, modulo 2^64, low word first
    std::uint8_t buffer[64];
};

using MD5Digest = std::array<std::uint8_t, 16>;

void MD5Init(MD5Context& context);
void MD5Update(MD5Context& context, const void* input, std::uint32_t count);
// Writes the digest and leaves the whole context zeroed.
void MD5Final(MD5Context& context, MD5Digest& digest);

MD5Digest MD5String(std::string_view text);
// The digest of a file's whole contents; a file that cannot be opened or mapped
// (an empty one included) gives the digest of no bytes.
MD5Digest MD5File(const std::string& fileName);
// The 32-character lowercase hexadecimal text of a digest.
std::string MD5Print(const MD5Digest& digest);
bool MD5Match(const MD5Digest& a, const MD5Digest& b);
std::string MD5Exec(std::string_view text);

// true exactly when the file's digest text equals `expected`, case-sensitively.
// No file at the path (a folder counts as none): false, `lines` untouched.
// Otherwise `lines`, when given, receives the file's lines whatever the result.
// A file that exists but cannot be opened exclusively raises EFOpenError.
bool CheckFileDigest(const std::string& path, std::string_view expected, StringList* lines);

} // namespace quelmor
