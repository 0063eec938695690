// SPDX-License-Identifier: GPL-3.0-or-later
// Files as the platform keeps them, through the platform's own interface.
#include "platform/Files.h"

#include "support/HeldFile.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace quelmor;

namespace {

// What reading the file whole came to, with its bytes.
struct Read
{
    bool read = false;
    // Set only when the open itself was refused. A missing path, a folder or a file over the limit
    // leaves this empty while read stays false, so the two together tell "cannot be had" from
    // "nothing to read".
    std::optional<FileFailure::Kind> failure;
    std::string bytes;
};

// Reads into a fresh string and reduces an open failure to its kind. The reason's text is only
// checked for being there, so every test that reads through here checks that too.
Read readWhole(const std::string& path, ShareMode share, std::uint64_t limit)
{
    Read result;
    const FileRead read = readFileInto(path, share, limit, result.bytes);
    result.read = read.read;
    if (read.openFailure) {
        result.failure = read.openFailure->kind;
        EXPECT_FALSE(read.openFailure->reason.empty());
    }
    return result;
}

} // namespace

TEST(FileExists, OnlyRegularFilesCount)
{
    TempDir dir;
    EXPECT_TRUE(fileExists(dir.write("f", "x")));
    EXPECT_TRUE(fileExists(dir.write("empty", "")));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir.path("missing")));
    // An empty path names nothing and is answered with false like a missing file.
    EXPECT_FALSE(fileExists(""));
}

TEST(ParentFolder, IsWhatPrecedesTheLastSeparator)
{
    EXPECT_EQ(parentFolder("a/b/c.jpg"), "a/b");
    EXPECT_EQ(parentFolder("/c.jpg"), "/");
    EXPECT_EQ(parentFolder("c.jpg"), ".");
    for (const char* path : {"a/b/c.jpg", "/c.jpg", "c.jpg"})
        EXPECT_EQ(fileNameOf(path), "c.jpg") << path;
}

TEST(ReadFileInto, ReadsOnlyARegularFileWithinItsLimit)
{
    TempDir dir;
    const auto text = dir.write("f", "contents");
    // The text is 8 bytes long and the limit is 8: a file exactly as long as its limit is still
    // read.
    EXPECT_EQ(readWhole(text, ShareMode::Exclusive, 8).bytes, "contents");
    const Read empty = readWhole(dir.write("empty", ""), ShareMode::Exclusive, 8);
    EXPECT_TRUE(empty.read);
    EXPECT_EQ(empty.bytes, "");
    // The first entry's spelled-out pair gives the list its element type, which the braced entries
    // after it are converted to. A limit of 7 is one byte short of the text; the other entries
    // have room enough and fail for what their path leads to.
    for (const auto& [path, limit] : {std::pair{text, std::uint64_t(7)},
                                      {dir.path("missing"), 100},
                                      {dir.path("missing/deeper"), 100},
                                      {dir.path(), 100}}) {
        const Read nothing = readWhole(path, ShareMode::Exclusive, limit);
        EXPECT_FALSE(nothing.read) << path;
        EXPECT_EQ(nothing.failure, std::nullopt) << path;
    }
}

TEST(ReadFileInto, LargeFilesAreReadWholeIntoTheRoomGiven)
{
    TempDir dir;
    std::string text(300000, '\0');
    // 251 is prime, so the pattern does not line up with blocks sized in powers of two: at offset
    // 4096 the byte is 80, not 0 again. A block lost, repeated or swapped would therefore show.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i % 251);
    const auto path = dir.write("big", text);
    // What the string held must be replaced, not added to.
    std::string bytes = "left over from before";
    ASSERT_TRUE(readFileInto(path, ShareMode::DenyWrite, text.size(), bytes).read);
    EXPECT_EQ(bytes, text);
}

// A writer holds a file exclusively, a reader that lets no one write shares
// it with readers only: each keeps out what its share mode denies. A plain
// reader meets a writer, and an exclusive open a plain reader, only where
// share modes bind every open.
TEST(ReadFileInto, ShareModesKeepOutWhatTheyDeny)
{
    TempDir dir;
    const auto path = dir.write("f", "content");
    struct Case
    {
        ShareMode held;
        ShareMode wanted;
        bool had;
    };
    // In the third row, where share modes bind every open, had is false and NoAccess is expected;
    // elsewhere the plain reader gets the content.
    const std::vector<Case> cases = {
        {ShareMode::Exclusive, ShareMode::Exclusive, false},
        {ShareMode::Exclusive, ShareMode::DenyWrite, false},
        {ShareMode::Exclusive, ShareMode::DenyNone, !shareModesBindEveryOpen()},
        {ShareMode::DenyWrite, ShareMode::Exclusive, false},
        {ShareMode::DenyWrite, ShareMode::DenyWrite, true},
        {ShareMode::DenyNone, ShareMode::Exclusive, !shareModesBindEveryOpen()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "held " << int(c.held) << ", wanted " << int(c.wanted));
        // Declared inside the loop so that the hold ends with its case and cannot disturb the next
        // one.
        const HeldFile holder(path, c.held);
        ASSERT_TRUE(holder.isHeld());
        const Read read = readWhole(path, c.wanted, 100);
        EXPECT_EQ(read.read, c.had);
        EXPECT_EQ(read.failure, c.had ? std::nullopt : std::optional(FileFailure::Kind::NoAccess));
    }
    EXPECT_TRUE(readWhole(path, ShareMode::Exclusive, 100).read);
}

TEST(MakeFolders, MakesEveryMissingFolderOrSaysWhyNot)
{
    TempDir dir;
    EXPECT_EQ(makeFolders(dir.path("a/b/c")), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("a/b/c")));
    // Folders that are already there count as success.
    EXPECT_EQ(makeFolders(dir.path("a/b/c")), std::nullopt);

    dir.write("file", "x");
    // A regular file stands where a folder would have to be, so nothing can be made below it.
    const auto failure = makeFolders(dir.path("file/below"));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->reason.empty());
}
