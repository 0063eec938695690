// SPDX-License-Identifier: GPL-3.0-or-later
#include "digest/Md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quelmor {
namespace {

// Computes a 16-byte digest by MD5's steps with two state words exchanged, and turns it into text.
// update() gathers input into 64-byte blocks and gives each full one to transform(), which mixes
// it into state_. finish() pads through the same update(), writes the state out and wipes the
// object. bitCount_ is both the message length and, modulo 512, the fill of buffer_. The check
// here admits just the two byte orders that loadLittle() and storeLittle() can convert.
static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// One 0x80 byte, then zeros. finish() takes at most all 64 bytes, when the buffer holds 56.
constexpr std::uint8_t kPadding[64] = {0x80};

// Zeroes memory through a volatile pointer: stores the compiler may not drop
// as dead, although nothing reads the memory again.
void wipe(void* data, std::size_t size)
{
    auto* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}
constexpr char kDigits[] = "0123456789abcdef";

std::uint32_t loadLittle(const std::uint8_t* p)
{
    std::uint32_t v;
    // Copied rather than read through a cast pointer: update() passes addresses inside the
    // caller's data, which need not be aligned.
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    return v;
}

void storeLittle(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

// The round functions in forms that need fewer operations than RFC 1321's but
// give the same values. G's two terms never share a bit, so they can be added.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    // Picks y's bit where x has a 1 and z's bit where x has a 0.
    return z ^ (x & (y ^ z));
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

template <int S>
inline void FF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
               std::uint32_t ac)
{
    // Sums wrap modulo 2^32, as MD5 requires, which is why all operands are unsigned 32-bit words.
    a = b + std::rotl(a + F(b, c, d) + x + ac, S);
}
template <int S>
inline void GG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
               std::uint32_t ac)
{
    // b is the word the previous step has just written, so only the b & d term has to wait for it;
    // the rest of the sum does not depend on it.
    a += (c & ~d) + x + ac;
    a = b + std::rotl(a + (b & d), S);
}
template <int S>
inline void HH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
               std::uint32_t ac)
{
    a = b + std::rotl(a + H(b, c, d) + x + ac, S);
}
template <int S>
inline void II(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
               std::uint32_t ac)
{
    a = b + std::rotl(a + I(b, c, d) + x + ac, S);
}

void transform(std::uint32_t state[4], const std::uint8_t* block)
{
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = loadLittle(block + 4 * i);

    // The system's variant: a and d swap the state words they come from.
    std::uint32_t a = state[3], b = state[1], c = state[2], d = state[0];

    // The arguments shift by one place per step instead of the values being moved, so four steps
    // update a, d, c and b once each. This round takes the block's words in order.
    FF<7>(a, b, c, d, x[0], 0xd76aa478);
    FF<12>(d, a, b, c, x[1], 0xe8c7b756);
    FF<17>(c, d, a, b, x[2], 0x242070db);
    FF<22>(b, c, d, a, x[3], 0xc1bdceee);
    FF<7>(a, b, c, d, x[4], 0xf57c0faf);
    FF<12>(d, a, b, c, x[5], 0x4787c62a);
    FF<17>(c, d, a, b, x[6], 0xa8304613);
    FF<22>(b, c, d, a, x[7], 0xfd469501);
    FF<7>(a, b, c, d, x[8], 0x698098d8);
    FF<12>(d, a, b, c, x[9], 0x8b44f7af);
    FF<17>(c, d, a, b, x[10], 0xffff5bb1);
    FF<22>(b, c, d, a, x[11], 0x895cd7be);
    FF<7>(a, b, c, d, x[12], 0x6b901122);
    FF<12>(d, a, b, c, x[13], 0xfd987193);
    FF<17>(c, d, a, b, x[14], 0xa679438e);
    FF<22>(b, c, d, a, x[15], 0x49b40821);

    // The second round starts at word 1 and goes on by 5 modulo 16: 1, 6, 11, 0.
    GG<5>(a, b, c, d, x[1], 0xf61e2562);
    GG<9>(d, a, b, c, x[6], 0xc040b340);
    GG<14>(c, d, a, b, x[11], 0x265e5a51);
    GG<20>(b, c, d, a, x[0], 0xe9b6c7aa);
    GG<5>(a, b, c, d, x[5], 0xd62f105d);
    GG<9>(d, a, b, c, x[10], 0x02441453);
    GG<14>(c, d, a, b, x[15], 0xd8a1e681);
    GG<20>(b, c, d, a, x[4], 0xe7d3fbc8);
    GG<5>(a, b, c, d, x[9], 0x21e1cde6);
    GG<9>(d, a, b, c, x[14], 0xc33707d6);
    GG<14>(c, d, a, b, x[3], 0xf4d50d87);
    GG<20>(b, c, d, a, x[8], 0x455a14ed);
    GG<5>(a, b, c, d, x[13], 0xa9e3e905);
    GG<9>(d, a, b, c, x[2], 0xfcefa3f8);
    GG<14>(c, d, a, b, x[7], 0x676f02d9);
    GG<20>(b, c, d, a, x[12], 0x8d2a4c8a);

    // The third round starts at word 5 and goes on by 3 modulo 16: 5, 8, 11, 14, 1.
    HH<4>(a, b, c, d, x[5], 0xfffa3942);
    HH<11>(d, a, b, c, x[8], 0x8771f681);
    HH<16>(c, d, a, b, x[11], 0x6d9d6122);
    HH<23>(b, c, d, a, x[14], 0xfde5380c);
    HH<4>(a, b, c, d, x[1], 0xa4beea44);
    HH<11>(d, a, b, c, x[4], 0x4bdecfa9);
    HH<16>(c, d, a, b, x[7], 0xf6bb4b60);
    HH<23>(b, c, d, a, x[10], 0xbebfbc70);
    HH<4>(a, b, c, d, x[13], 0x289b7ec6);
    HH<11>(d, a, b, c, x[0], 0xeaa127fa);
    HH<16>(c, d, a, b, x[3], 0xd4ef3085);
    HH<23>(b, c, d, a, x[6], 0x04881d05);
    HH<4>(a, b, c, d, x[9], 0xd9d4d039);
    HH<11>(d, a, b, c, x[12], 0xe6db99e5);
    HH<16>(c, d, a, b, x[15], 0x1fa27cf8);
    HH<23>(b, c, d, a, x[2], 0xc4ac5665);

    // The fourth round starts at word 0 and goes on by 7 modulo 16: 0, 7, 14, 5.
    II<6>(a, b, c, d, x[0], 0xf4292244);
    II<10>(d, a, b, c, x[7], 0x432aff97);
    II<15>(c, d, a, b, x[14], 0xab9423a7);
    II<21>(b, c, d, a, x[5], 0xfc93a039);
    II<6>(a, b, c, d, x[12], 0x655b59c3);
    II<10>(d, a, b, c, x[3], 0x8f0ccc92);
    II<15>(c, d, a, b, x[10], 0xffeff47d);
    II<21>(b, c, d, a, x[1], 0x85845dd1);
    II<6>(a, b, c, d, x[8], 0x6fa87e4f);
    II<10>(d, a, b, c, x[15], 0xfe2ce6e0);
    II<15>(c, d, a, b, x[6], 0xa3014314);
    II<21>(b, c, d, a, x[13], 0x4e0811a1);
    II<6>(a, b, c, d, x[4], 0xf7537e82);
    II<10>(d, a, b, c, x[11], 0xbd3af235);
    II<15>(c, d, a, b, x[2], 0x2ad7d2bb);
    II<21>(b, c, d, a, x[9], 0xeb86d391);

    // Each result returns to the word its variable was loaded from. The exchange must be the same
    // at both ends, or the digests change.
    state[3] += a;
    state[1] += b;
    state[2] += c;
    state[0] += d;
}

} // namespace

// The starting words stand in the standard order; the exchange is made in transform() alone, so a
// starts from 0x10325476.
Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}, buffer_{} {}

void Md5::update(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes left in buffer_ by earlier calls, 0 to 63. This must be read before the new size
    // is added to bitCount_.
    std::size_t index = (bitCount_ >> 3) & 0x3f;
    bitCount_ += std::uint64_t(size) << 3;

    const std::size_t partLength = 64 - index;
    std::size_t i = 0;
    // With 60 bytes buffered and 100 coming, 4 fill the buffer, 64 are digested straight from the
    // input and 32 are left for the buffer. Input too short to fill the block is just appended at
    // index.
    if (size >= partLength) {
        std::memcpy(buffer_ + index, bytes, partLength);
        transform(state_, buffer_);
        for (i = partLength; size - i >= 64; i += 64)
            transform(state_, bytes + i);
        index = 0;
    }
    // An empty input may come with a null pointer, which memcpy must not be given even for no
    // bytes.
    if (size > i)
        std::memcpy(buffer_ + index, bytes + i, size - i);
}

Md5Digest Md5::finish()
{
    std::uint8_t length[8];
    // Taken before the padding is fed, because update() counts the padding in bitCount_ too. The
    // low half goes first.
    storeLittle(length, static_cast<std::uint32_t>(bitCount_));
    storeLittle(length + 4, static_cast<std::uint32_t>(bitCount_ >> 32));

    const std::size_t index = (bitCount_ >> 3) & 0x3f;
    // Fills up to 56 bytes modulo 64, so that the 8 length bytes complete a block. At index 3 that
    // takes 53 bytes; at index 60 it takes 60, running into one more block.
    update(kPadding, index < 56 ? 56 - index : 120 - index);
    update(length, sizeof length);

    Md5Digest digest;
    for (int i = 0; i < 4; ++i)
        storeLittle(digest.data() + 4 * i, state_[i]);
    // The digest has been copied out by now. The state is left at zero, not at the starting words,
    // so the object cannot begin a new digest.
    wipe(state_, sizeof state_);
    wipe(buffer_, sizeof buffer_);
    bitCount_ = 0;
    return digest;
}

Md5Digest md5(std::string_view bytes)
{
    Md5 digest;
    digest.update(bytes);
    return digest.finish();
}

std::string digestText(const Md5Digest& digest)
{
    std::string text(32, '\0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // The byte 0x3f becomes "3f".
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    return text;
}

std::string digestTextOf(std::string_view bytes)
{
    return digestText(md5(bytes));
}

bool isDigestText(std::string_view text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace quelmor
