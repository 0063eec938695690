/*
 * Pins down a digest that has the calls and starting words of MD5 but gives different results.
 * Fixed digest texts cover the lengths where padding changes; the other tests compare against them
 * or against a digest of the same bytes made in one call. The streaming tests follow the order the
 * context needs: MD5Init, then MD5Update as often as wanted, then MD5Final, whose digest MD5Print
 * turns into text. The file tests show what comes out when there is nothing to read.
 */
#include "Md5.h"

#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

// Bytes whose value depends on the position, so a misplaced byte shows.
std::string pattern(std::size_t n)
{
    std::string s(n, '\0');
    // The values run 3, 10, 17 and so on, reach 255 at position 36 and wrap to 6 at 37. As 7 is
    // odd, they repeat only after 256 bytes, so no two bytes of a 64-byte block are equal.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return s;
}

// The cuts are offsets into the text, not lengths. They must not descend or pass its end, or the
// unsigned subtraction wraps. For 1000 bytes, the cuts 7, 70, 700 and 999 feed pieces of 7, 63,
// 630, 299 and 1 bytes.
std::string digestOfPieces(const std::string& text, const std::vector<std::size_t>& cuts)
{
    MD5Context context;
    MD5Init(context);
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        MD5Update(context, text.data() + at, static_cast<std::uint32_t>(cut - at));
        // An empty piece after each cut must leave the context as it was.
        MD5Update(context, text.data() + cut, 0);
        at = cut;
    }
    MD5Update(context, text.data() + at, static_cast<std::uint32_t>(text.size() - at));
    MD5Digest digest;
    MD5Final(context, digest);
    return MD5Print(digest);
}

struct Vector
{
    std::string input;
    const char* text;
};

} // namespace

TEST(MD5Exec, GivesTheSystemsDigestTexts)
{
    // The long inputs end differently too: 1000 bytes leave 40 after 15 full blocks, while a
    // million is exactly 15625 blocks and leaves none before the padding.
    const std::vector<Vector> vectors = {
        {"", "87bc867aaa0a62920616d472594019f7"},
        {"a", "d1da161d39f19388c2cd3bfdb043b1de"},
        {"abc", "2c62c36f7343aff5f57725a3f786e222"},
        {"message digest", "07ede2f029919b7d4627bd44615e9c2d"},
        {"abcdefghijklmnopqrstuvwxyz", "6a19d1ed6af30b4c7e0d773abd603ef9"},
        // 55 bytes fit one final block; 56 and 64 need a second for the length.
        {pattern(55), "6eb863aaea5fce2601cdcd78d239f68e"},
        {pattern(56), "05f20a722eea466451ced241296c49f5"},
        {pattern(63), "fbbd9c9b93647d15a5bcfb36bcfeb8a9"},
        {pattern(64), "2789b5a7ff73db1f9cf221b21969d96f"},
        {pattern(65), "29567bafcc547189662b3378aa202988"},
        {pattern(1000), "09794573133498f14e6ed49ba09e8a28"},
        {std::string(1000000, 'a'), "9936e2b67d20028c42ccc31e0fd10255"},
    };
    for (const auto& v : vectors)
        EXPECT_EQ(MD5Exec(v.input), v.text) << "input of " << v.input.size() << " bytes";
}

TEST(MD5Exec, IsNotStandardMd5)
{
    // This is the digest standard MD5 gives for "abc". Replacing the implementation with a
    // library's MD5 would fail here and change the fixed texts above.
    EXPECT_NE(MD5Exec("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MD5String, DigestsBytesAfterAZeroByte)
{
    // The length is given because a string made from the bare literal would stop at the zero byte.
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(MD5Print(MD5String(withZero)), "0cc0e45a10110a0970a3b1b4e73664e0");
    EXPECT_NE(MD5Exec(withZero), MD5Exec("ab"));
}

TEST(MD5Update, PiecesGiveTheSameDigestAsOneFeed)
{
    const std::string text = pattern(1000);
    const std::string whole = MD5Exec(text);
    const std::vector<std::vector<std::size_t>> splits = {
        {1},       {55},      {56},           {63},        {64},
        {1, 2, 3}, {63, 127}, {64, 128, 192}, {0, 0, 500}, {7, 70, 700, 999},
        {1000},
    };
    for (const auto& cuts : splits)
        EXPECT_EQ(digestOfPieces(text, cuts), whole) << "first cut at " << cuts.front();

    std::string byteByByte;
    std::vector<std::size_t> everyByte;
    // The 199 cuts make 200 pieces of one byte, so the buffer fills one byte at a time across
    // three block ends.
    for (std::size_t i = 1; i < 200; ++i)
        everyByte.push_back(i);
    EXPECT_EQ(digestOfPieces(pattern(200), everyByte), MD5Exec(pattern(200)));
}

TEST(MD5Update, CountsBitsInTwoWords)
{
    MD5Context context;
    MD5Init(context);
    const std::string text = pattern(100);
    MD5Update(context, text.data(), 100);
    // The count is in bits: 100 bytes are 800.
    EXPECT_EQ(context.count[0], 800u);
    EXPECT_EQ(context.count[1], 0u);
    // The waiting bytes are the last 36 of the 100 (64 were transformed).
    EXPECT_EQ(std::memcmp(context.buffer, text.data() + 64, 36), 0);

    // A carry out of the low word reaches the high word.
    context.count[0] = 0xfffffff8u;
    // One byte adds 8 bits: 0xfffffff8 + 8 is 0x100000000, so the low word becomes 0 and the high
    // word 1. The count was set by hand because reaching it with input would take 512 MiB.
    MD5Update(context, text.data(), 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
}

TEST(MD5Final, LeavesTheContextZeroed)
{
    MD5Context context;
    MD5Init(context);
    MD5Update(context, "abc", 3);
    MD5Digest digest;
    MD5Final(context, digest);
    // Looks at the raw bytes so that no member is missed. The digest is a separate object and must
    // still be right after the wipe.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
    for (std::size_t i = 0; i < sizeof context; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(MD5Print(digest), "2c62c36f7343aff5f57725a3f786e222");
}

TEST(MD5Init, StartsFromTheStandardWords)
{
    MD5Context context;
    // Filled with a value other than zero first, so a member that MD5Init leaves unset cannot pass
    // by luck.
    std::memset(&context, 0xab, sizeof context);
    MD5Init(context);
    EXPECT_EQ(context.state[0], 0x67452301u);
    EXPECT_EQ(context.state[1], 0xefcdab89u);
    EXPECT_EQ(context.state[2], 0x98badcfeu);
    EXPECT_EQ(context.state[3], 0x10325476u);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 0u);
    for (auto b : context.buffer)
        ASSERT_EQ(b, 0);
}

TEST(MD5Print, WritesLowercaseHighNibbleFirst)
{
    MD5Digest digest{};
    // Byte i becomes i * 17, the same hexadecimal digit twice: 10 gives 170, which is 0xaa. The
    // text therefore shows all sixteen digits in byte order.
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ(MD5Print(digest), "00112233445566778899aabbccddeeff");
}

TEST(MD5Match, ComparesAllSixteenBytes)
{
    const MD5Digest a = MD5String("abc");
    MD5Digest lastDiffers = a;
    // One bit differs, in the last byte here and in the first below, so a comparison that skips
    // either end fails.
    lastDiffers[15] ^= 1;
    MD5Digest firstDiffers = a;
    firstDiffers[0] ^= 0x80;
    EXPECT_TRUE(MD5Match(a, a));
    EXPECT_FALSE(MD5Match(a, lastDiffers));
    EXPECT_FALSE(MD5Match(a, firstDiffers));
}

TEST(MD5File, DigestsTheWholeFile)
{
    TempDir dir;
    const std::string text = pattern(100000);
    EXPECT_EQ(MD5Print(MD5File(dir.write("f.bin", text))), MD5Exec(text));
}

TEST(MD5File, GivesTheDigestOfNoBytesWhenNothingCanBeRead)
{
    TempDir dir;
    // The digest of empty input. A missing file, a folder and an empty path give it without an
    // error, so a caller cannot tell them from an empty file by the result.
    const std::string none = "87bc867aaa0a62920616d472594019f7";
    EXPECT_EQ(MD5Print(MD5File(dir.path("missing"))), none);
    EXPECT_EQ(MD5Print(MD5File(dir.write("empty", ""))), none);
    EXPECT_EQ(MD5Print(MD5File(dir.path())), none); // a folder cannot be mapped
    EXPECT_EQ(MD5Print(MD5File("")), none);
}
