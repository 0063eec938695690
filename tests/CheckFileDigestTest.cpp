/*
 * Checks CheckFileDigest against real files in temporary folders: what it returns, and what
 * becomes of the list of lines it may be given. A missing file or a wrong digest gives false,
 * while a file that is there but can't be opened raises EFOpenError. The list is replaced once the
 * file has been read, even on a mismatch, and otherwise keeps what it held.
 */
#include "Exceptions.h"
#include "FileHandle.h"
#include "Md5.h"
#include "StringList.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelmor;

namespace {

const std::string kEmptyDigest = "87bc867aaa0a62920616d472594019f7";

std::vector<std::string> linesOf(const StringList& list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST(CheckFileDigest, MatchesTheDigestOfTheWholeFileAndFillsTheLines)
{
    TempDir dir;
    // The text mixes both line endings and ends without one; the digest covers the endings, while
    // the lines lose them.
    const std::string text = "first\r\nsecond\nthird";
    const auto path = dir.write("quelmor.ctl", text);
    StringList lines;
    EXPECT_TRUE(CheckFileDigest(path, MD5Exec(text), &lines));
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(CheckFileDigest(path, MD5Exec(text), nullptr));
}

TEST(CheckFileDigest, EmptyFileMatchesOnlyTheDigestOfNoBytes)
{
    TempDir dir;
    const auto path = dir.write("empty", "");
    StringList lines;
    // A line from before shows that the list is emptied even when the file has none to put in.
    lines.add("stale");
    EXPECT_TRUE(CheckFileDigest(path, kEmptyDigest, &lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(CheckFileDigest(path, MD5Exec("x"), nullptr));
}

TEST(CheckFileDigest, ComparesTheTextExactly)
{
    TempDir dir;
    const std::string text = "abc";
    const auto path = dir.write("f", text);
    const std::string right = MD5Exec(text);
    // Only the case of the letters differs, which is enough for a mismatch: the digest is compared
    // as text, in lower case. The cases below add a line ending, put a space in front, and drop
    // the last of the 32 characters.
    std::string upper = right;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    EXPECT_TRUE(CheckFileDigest(path, right, nullptr));
    EXPECT_FALSE(CheckFileDigest(path, upper, nullptr));
    EXPECT_FALSE(CheckFileDigest(path, right + "\r\n", nullptr));
    EXPECT_FALSE(CheckFileDigest(path, " " + right, nullptr));
    EXPECT_FALSE(CheckFileDigest(path, right.substr(0, 31), nullptr));
    EXPECT_FALSE(CheckFileDigest(path, "", nullptr));
}

TEST(CheckFileDigest, MismatchStillFillsTheLines)
{
    TempDir dir;
    const auto path = dir.write("f", "one\ntwo\n");
    StringList lines;
    // Filled lines are no sign of a match; callers have to go by the result.
    EXPECT_FALSE(CheckFileDigest(path, kEmptyDigest, &lines));
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"one", "two"}));
}

TEST(CheckFileDigest, ZeroByteEndsTheLinesButNotTheDigest)
{
    TempDir dir;
    // The length is given because a plain literal would stop at the zero byte: 4 bytes for "one",
    // 5 for the line with the zero and 6 for "three" make 15. The lines stop inside the second one
    // and "three" is lost, yet the digest takes in all 15.
    const std::string text("one\ntw\0o\nthree\n", 15);
    const auto path = dir.write("f", text);
    StringList lines;
    EXPECT_TRUE(CheckFileDigest(path, MD5Exec(text), &lines));
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"one", "tw"}));
    EXPECT_FALSE(CheckFileDigest(path, MD5Exec("one\ntw"), nullptr));
}

TEST(CheckFileDigest, NoFileIsFalseAndLeavesTheListAlone)
{
    TempDir dir;
    StringList lines;
    lines.add("kept");
    EXPECT_FALSE(CheckFileDigest(dir.path("missing"), kEmptyDigest, &lines));
    EXPECT_FALSE(CheckFileDigest(dir.path(), kEmptyDigest, &lines)); // a folder
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"kept"}));
}

TEST(CheckFileDigest, FileHeldForWritingRaisesTheOpenError)
{
    TempDir dir;
    const auto path = dir.write("quelmor.ctl", "abc");
    // The handle must stay open through the check, since it is what makes the open fail.
    const auto writer = FileHandle::create(path);
    StringList lines;
    lines.add("kept");
    try {
        CheckFileDigest(path, kEmptyDigest, &lines);
        FAIL() << "no open error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file " + path);
    }
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"kept"}));
}

TEST(CheckFileDigest, FileWithoutReadPermissionRaisesTheOpenError)
{
    TempDir dir;
    const auto path = dir.write("locked", "abc");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 0);
    // Root reads every file, so the check runs as an unprivileged user then.
    const auto check = [&] {
        // The group goes first: once the user is no longer root, it could not be changed. This
        // happens in the child process that EXPECT_EXIT starts, so the other tests keep their
        // rights.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            std::_Exit(2);
        try {
            CheckFileDigest(path, MD5Exec("abc"), nullptr);
        } catch (const EFOpenError& e) {
            // The exit status tells the cases apart: 0 for the right message, 3 for another one, 2
            // when the rights could not be dropped and 1 when nothing was raised.
            std::_Exit(e.message() == "Cannot open file " + path ? 0 : 3);
        }
        std::_Exit(1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST(CheckFileDigest, FileReadOnlyByOthersStillChecks)
{
    TempDir dir;
    const std::string text = "abc";
    const auto path = dir.write("f", text);
    // A plain reader that takes no lock (such as the digest of a mapped file)
    // does not get in the way.
    const auto reader = FileHandle::openRead(path, ShareMode::DenyNone);
    EXPECT_TRUE(CheckFileDigest(path, MD5Exec(text), nullptr));
}
