/*
 * Checks FileHandle on real files in a temporary folder: which opens may coexist, when existing
 * contents are replaced, and what the errors say. Handles release their hold when closed or
 * destroyed, so the inner blocks decide how long a file counts as in use.
 */
#include "FileHandle.h"

#include "Exceptions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace quelmor;

TEST(FileExists, OnlyRegularFilesCount)
{
    TempDir dir;
    EXPECT_TRUE(fileExists(dir.write("f", "x")));
    EXPECT_TRUE(fileExists(dir.write("empty", "")));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir.path("missing")));
    EXPECT_FALSE(fileExists(""));
}

TEST(FileHandle, ShareModesKeepOutWhatTheyDeny)
{
    TempDir dir;
    const auto path = dir.write("f", "content");
    {
        // A writer shuts out other writers and readers that deny writing; a reader that denies
        // nothing still gets in.
        const auto writer = FileHandle::create(path);
        EXPECT_THROW(FileHandle::openRead(path, ShareMode::Exclusive), EFOpenError);
        EXPECT_THROW(FileHandle::openRead(path, ShareMode::DenyWrite), EFOpenError);
        EXPECT_NO_THROW(FileHandle::openRead(path, ShareMode::DenyNone));
        EXPECT_THROW(FileHandle::create(path), EFCreateError);
    }
    {
        // Readers that deny writing can share the file, but keep out writers and exclusive
        // readers.
        const auto reader = FileHandle::openRead(path, ShareMode::DenyWrite);
        EXPECT_NO_THROW(FileHandle::openRead(path, ShareMode::DenyWrite));
        EXPECT_THROW(FileHandle::openRead(path, ShareMode::Exclusive), EFOpenError);
        EXPECT_THROW(FileHandle::create(path), EFCreateError);
    }
    // Succeeds because both handles above are gone.
    EXPECT_NO_THROW(FileHandle::openRead(path, ShareMode::Exclusive));
}

TEST(FileHandle, CreateLeavesAFileInUseIntact)
{
    TempDir dir;
    const auto path = dir.write("f", "content");
    {
        const auto reader = FileHandle::openRead(path, ShareMode::Exclusive);
        // The refusal must come before the file is emptied, or the contents checked below would be
        // lost.
        EXPECT_THROW(FileHandle::create(path), EFCreateError);
    }
    EXPECT_EQ(FileHandle::openRead(path, ShareMode::DenyNone).readAll(), "content");

    auto writer = FileHandle::create(path);
    EXPECT_EQ(writer.write("new", 3), 3u);
    // Without the close, the exclusive open below would be refused.
    writer.close();
    EXPECT_EQ(FileHandle::openRead(path, ShareMode::Exclusive).readAll(), "new");
}

TEST(FileHandle, OpenErrorsNameThePathAsGiven)
{
    TempDir dir;
    // A folder cannot be opened as a file and gives the same error as a missing path.
    for (const std::string& path : {dir.path("missing"), dir.path()}) {
        try {
            FileHandle::openRead(path, ShareMode::DenyNone);
            FAIL() << path;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.message(), "Cannot open file " + path);
        }
    }
    try {
        FileHandle::create(dir.path("no/such/folder/f"));
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.message(), "Cannot create file " + dir.path("no/such/folder/f"));
    }
}

TEST(FileHandle, ReadsLargeFilesWhole)
{
    TempDir dir;
    std::string text(300000, '\0');
    // 251 shares no factor with power-of-two block sizes, so a lost or repeated block would shift
    // the pattern. The bytes include NUL.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i % 251);
    const auto path = dir.write("big", text);
    EXPECT_EQ(FileHandle::openRead(path, ShareMode::Exclusive).readAll(), text);
}
