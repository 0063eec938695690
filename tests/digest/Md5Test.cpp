// SPDX-License-Identifier: GPL-3.0-or-later
#include "digest/Md5.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

// Bytes whose value depends on the position, so a misplaced byte shows.
std::string pattern(std::size_t n)
{
    // The values run 3, 10, 17 and so on, and repeat only after 256 bytes, so neighbouring 64-byte
    // blocks differ: byte 0 is 3 and byte 64 is 195.
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + 3) & 0xff);
    return s;
}

// Cuts are end offsets into the text and must not decrease or pass its end, since cut - at is
// unsigned and would wrap. For 1000 bytes, the cuts 63 and 127 give pieces of 63, 64 and 873
// bytes.
std::string digestOfPieces(const std::string& text, const std::vector<std::size_t>& cuts)
{
    Md5 digest;
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        digest.update(text.data() + at, cut - at);
        // An empty update after each piece must leave the digest unchanged, also when a block is
        // partly filled.
        digest.update(text.data() + cut, 0);
        at = cut;
    }
    // Feeds what is left after the last cut, which is nothing when that cut is the text's length.
    digest.update(std::string_view(text).substr(at));
    return digestText(digest.finish());
}

struct Vector
{
    std::string input;
    const char* text;
};

} // namespace

TEST(Md5, GivesTheSystemsDigestTexts)
{
    // The expected texts are fixed strings rather than computed ones, so a change in the algorithm
    // shows even if it is consistent with itself.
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
        EXPECT_EQ(digestTextOf(v.input), v.text) << "input of " << v.input.size() << " bytes";
}

TEST(Md5, IsNotStandardMd5)
{
    // The right-hand text is the standard MD5 of "abc". Putting a library's MD5 in place of this
    // class would fail here.
    EXPECT_NE(digestTextOf("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, DigestsBytesAfterAZeroByte)
{
    // The explicit length of 5 keeps the zero byte and the "cd" behind it.
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(digestTextOf(withZero), "0cc0e45a10110a0970a3b1b4e73664e0");
    EXPECT_NE(digestTextOf(withZero), digestTextOf("ab"));
}

TEST(Md5, PiecesGiveTheSameDigestAsOneFeed)
{
    const std::string text = pattern(1000);
    const std::string whole = digestTextOf(text);
    // The cuts lie on and around the 64-byte block and the 56-byte padding limit. {0, 0, 500}
    // starts with empty pieces, and {1000} leaves an empty rest. No list may be empty, as the
    // failure message reads its front.
    const std::vector<std::vector<std::size_t>> splits = {
        {1},       {55},      {56},           {63},        {64},
        {1, 2, 3}, {63, 127}, {64, 128, 192}, {0, 0, 500}, {7, 70, 700, 999},
        {1000},
    };
    for (const auto& cuts : splits)
        EXPECT_EQ(digestOfPieces(text, cuts), whole) << "first cut at " << cuts.front();

    std::vector<std::size_t> everyByte;
    // Cuts at 1 to 199 split 200 bytes into single ones, so the buffer fills byte by byte over
    // three block ends.
    for (std::size_t i = 1; i < 200; ++i)
        everyByte.push_back(i);
    EXPECT_EQ(digestOfPieces(pattern(200), everyByte), digestTextOf(pattern(200)));
}

TEST(digestText, WritesLowercaseHighNibbleFirst)
{
    Md5Digest digest{};
    // Byte i becomes 17 times i, which is 0x11 times i: 10 gives 0xaa and 15 gives 0xff, the
    // largest value a byte holds. The text thus goes through all sixteen digits, letters in lower
    // case.
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(i * 17);
    EXPECT_EQ(digestText(digest), "00112233445566778899aabbccddeeff");
}
