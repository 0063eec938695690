// SPDX-License-Identifier: GPL-3.0-or-later
#include "digest/FileCheck.h"

#include "core/Error.h"
#include "digest/Md5.h"
#include "support/HeldFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <limits>

using namespace quelmor;

namespace {

// Checks the three outcomes of readVerifiedFile: the file's bytes when their digest text matches,
// no value when the file is missing, too large or different, and an OpenError when it exists but
// cannot be opened. Each test writes its file in a fresh TempDir and mostly takes the expected
// text from digestTextOf. HeldFile stands for another program that has the file open.
const std::string kEmptyDigest = "87bc867aaa0a62920616d472594019f7";
// The largest 64-bit value, so that size decides nothing in tests about something else.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

} // namespace

TEST(ReadVerifiedFile, GivesTheWholeFileWhenItsDigestMatches)
{
    TempDir dir;
    // The length of 20 is given because the text holds a zero byte; without it the string would
    // end after "sec", at 10 bytes.
    const std::string text("first\r\nsec\0ond\nthird", 20);
    const auto path = dir.write("quelmor.ctl", text);
    EXPECT_EQ(readVerifiedFile(path, digestTextOf(text), kNoLimit), text);
    // The digest covers every byte, those after a zero byte included.
    EXPECT_EQ(readVerifiedFile(path, digestTextOf("first\r\nsec"), kNoLimit), std::nullopt);
}

TEST(ReadVerifiedFile, EmptyFileMatchesOnlyTheDigestOfNoBytes)
{
    TempDir dir;
    const auto path = dir.write("empty", "");
    // An optional holding an empty string, which is not the same as std::nullopt: callers must
    // test for a value, not for emptiness.
    EXPECT_EQ(readVerifiedFile(path, kEmptyDigest, kNoLimit), std::string());
    EXPECT_EQ(readVerifiedFile(path, digestTextOf("x"), kNoLimit), std::nullopt);
}

TEST(ReadVerifiedFile, ComparesTheTextExactly)
{
    TempDir dir;
    const std::string text = "abc";
    const auto path = dir.write("f", text);
    const std::string right = digestTextOf(text);
    // The digest of "abc" contains letters, so its upper-case form really is another text.
    std::string upper = right;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    EXPECT_TRUE(readVerifiedFile(path, right, kNoLimit));
    // Neither letter case nor surrounding blanks or line ends are forgiven, so a caller must trim
    // a received digest text first. The 31 characters are one short of a full digest.
    for (const std::string& wrong :
         {upper, right + "\r\n", " " + right, right.substr(0, 31), std::string()})
        EXPECT_FALSE(readVerifiedFile(path, wrong, kNoLimit)) << wrong;
}

TEST(ReadVerifiedFile, AFileLargerThanItsLimitIsNoMatch)
{
    TempDir dir;
    const std::string text(1000, 'x');
    const auto path = dir.write("big", text);
    // The limit is inclusive: 1000 bytes pass a limit of 1000 and fail one of 999, even with the
    // right digest.
    EXPECT_EQ(readVerifiedFile(path, digestTextOf(text), 1000), text);
    EXPECT_EQ(readVerifiedFile(path, digestTextOf(text), 999), std::nullopt);
}

TEST(ReadVerifiedFile, NoFileIsNoMatch)
{
    TempDir dir;
    EXPECT_FALSE(readVerifiedFile(dir.path("missing"), kEmptyDigest, kNoLimit));
    // A folder gives no match, as a missing file does, and raises no OpenError.
    EXPECT_FALSE(readVerifiedFile(dir.path(), kEmptyDigest, kNoLimit)); // a folder
}

TEST(ReadVerifiedFile, FileHeldForWritingRaisesTheOpenError)
{
    TempDir dir;
    const auto path = dir.write("quelmor.ctl", "abc");
    const HeldFile writer(path, ShareMode::Exclusive);
    // Without the lock in place the test below would prove nothing, so it stops here.
    ASSERT_TRUE(writer.isHeld());
    try {
        // The digest is not that of "abc", so a check that got past the open would return no value
        // and run into FAIL.
        readVerifiedFile(path, kEmptyDigest, kNoLimit);
        FAIL() << "no open error";
    } catch (const OpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file " + path);
    }
}

TEST(ReadVerifiedFile, FileReadByOthersStillChecks)
{
    TempDir dir;
    const std::string text = "abc";
    const auto path = dir.write("f", text);
    // A plain reader that takes no lock does not get in the way on Linux; on
    // Windows any other handle keeps the check's exclusive open out, and the
    // file is one that cannot be opened.
    const HeldFile reader(path, ShareMode::DenyNone);
    if (shareModesBindEveryOpen())
        EXPECT_THROW(readVerifiedFile(path, digestTextOf(text), kNoLimit), OpenError);
    else
        EXPECT_EQ(readVerifiedFile(path, digestTextOf(text), kNoLimit), text);
}
