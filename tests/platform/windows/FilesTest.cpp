// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"

#include "platform/windows/Handle.h"
#include "platform/windows/Printing.h"
#include "platform/windows/WideText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace quelmor;
using windows::Handle;

namespace {

// Opens a file as another program would, for as long as the handle lives.
Handle holdOpen(const std::string& path, DWORD access, DWORD share)
{
    // The path must be valid UTF-8, since the converted text is used unchecked. The file must
    // exist as well: OPEN_EXISTING makes none, and a refused open is left for the caller to find
    // with isOpen.
    return Handle(CreateFileW(windows::wideText(path)->c_str(), access, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// The default limit of 1 MiB is far above what the tests write, so a read that relies on it is
// refused for other reasons than size.
FileRead readInto(const std::string& path, std::string& bytes,
                  ShareMode share = ShareMode::DenyWrite, std::uint64_t limit = 1 << 20)
{
    return readFileInto(path, share, limit, bytes);
}

} // namespace

// The file's own name is what the parent folder leaves.
TEST(ParentFolder, TakesEitherSlashAndKeepsARootsSlash)
{
    struct Case
    {
        std::string path;
        std::string parent;
    };
    // A root keeps its slash because "C:\" and "C:" differ: the first is the drive's root, the
    // second the current folder on that drive. So "C:\c.txt" gives "C:\", while "C:c.txt", which
    // has no slash to keep, gives "C:". In "a\b/c.txt" the last separator of either sort decides.
    const std::vector<Case> cases = {
        {"a/b/c.txt", "a/b"},   {"C:\\Users\\me\\c.txt", "C:\\Users\\me"},
        {"C:\\c.txt", "C:\\"},  {"C:/c.txt", "C:/"},
        {"/c.txt", "/"},        {"c.txt", "."},
        {"C:c.txt", "C:"},      {"\\\\server\\share\\c.txt", "\\\\server\\share"},
        {"a\\b/c.txt", "a\\b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parentFolder(c.path), c.parent) << c.path;
        EXPECT_EQ(fileNameOf(c.path), "c.txt") << c.path;
    }
}

TEST(ReadFileInto, ReadsAFileWholeUpToTheLimit)
{
    TempDir dir;
    // The limits below sit one above, at and one below this size, which pins the limit as
    // inclusive.
    const std::string bytes(70000, 'x');
    dir.write("file", bytes);
    dir.write("empty", "");
    CreateDirectoryW(windows::wideText(dir.path("folder"))->c_str(), nullptr);

    struct Case
    {
        std::string name;
        std::string path;
        std::uint64_t limit;
        bool read;
        // Compared only where the read succeeds; what a refused read leaves in the string is not
        // laid down here.
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"within the limit", dir.path("file"), 70001, true, bytes},
        {"at the limit", dir.path("file"), 70000, true, bytes},
        {"over the limit", dir.path("file"), 69999, false, ""},
        {"empty", dir.path("empty"), 0, true, ""},
        {"missing", dir.path("missing"), 1000, false, ""},
        {"in a missing folder", dir.path("none/file"), 1000, false, ""},
        {"a folder", dir.path("folder"), 1000, false, ""},
        {"a device", "NUL", 1000, false, ""},
        {"a name that is no UTF-8", dir.path("\xff\xfe"), 1000, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The room of the last read is used again: what was there goes.
        std::string into = "left over from before";
        const FileRead result = readInto(c.path, into, ShareMode::DenyWrite, c.limit);
        EXPECT_EQ(result.read, c.read);
        // None of these refusals is an open failure. Too large, missing, not a regular file or not
        // nameable at all just means there is nothing to read, unlike a file that another program
        // holds.
        EXPECT_FALSE(result.openFailure);
        if (c.read) {
            EXPECT_EQ(into, c.expected);
        }
    }
}

// Exclusive shares with no one, DenyWrite with readers only, DenyNone with
// everyone: a file another program holds is read or refused as it shares it.
TEST(ReadFileInto, ShareModesMeetAnotherProgramsHold)
{
    TempDir dir;
    const std::string path = dir.write("held", "contents");
    struct Holder
    {
        std::string name;
        DWORD access;
        DWORD share;
        // Whether Exclusive, DenyWrite and DenyNone reads get the file.
        bool exclusive, denyWrite, denyNone;
    };
    // Windows checks sharing both ways: the newcomer's access against what the holder shares, and
    // the holder's access against what the newcomer shares. A writer sharing with readers would
    // let a reader in, but DenyWrite does not put up with its write access and fails, while
    // DenyNone does and reads. Exclusive shares nothing, so it fails against every holder.
    const std::vector<Holder> holders = {
        {"a reader sharing with readers", GENERIC_READ, FILE_SHARE_READ, false, true, true},
        {"a reader sharing with all", GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, true, true},
        {"a writer sharing with readers", GENERIC_WRITE, FILE_SHARE_READ, false, false, true},
        {"a writer sharing with no one", GENERIC_WRITE, 0, false, false, false},
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        // The handle closes at the end of each round, before the next holder opens the same file.
        const Handle held = holdOpen(path, h.access, h.share);
        ASSERT_TRUE(held.isOpen());
        const std::vector<std::pair<ShareMode, bool>> modes = {{ShareMode::Exclusive, h.exclusive},
                                                               {ShareMode::DenyWrite, h.denyWrite},
                                                               {ShareMode::DenyNone, h.denyNone}};
        for (const auto& [mode, gets] : modes) {
            SCOPED_TRACE(int(mode));
            std::string bytes;
            const FileRead result = readInto(path, bytes, mode);
            EXPECT_EQ(result.read, gets);
            if (gets) {
                EXPECT_EQ(bytes, "contents");
                EXPECT_FALSE(result.openFailure);
            } else {
                ASSERT_TRUE(result.openFailure);
                EXPECT_EQ(result.openFailure->kind, FileFailure::Kind::NoAccess);
                EXPECT_EQ(result.openFailure->reason, "another program is using it");
            }
        }
    }
    // Held no longer, it is anyone's again.
    std::string bytes;
    // Exclusive is the strictest mode, so its success shows that no handle from the rounds above
    // is left open.
    EXPECT_TRUE(readInto(path, bytes, ShareMode::Exclusive).read);
}

TEST(FileExists, OnlyForARegularFile)
{
    TempDir dir;
    dir.write("file", "x");
    CreateDirectoryW(windows::wideText(dir.path("folder"))->c_str(), nullptr);
    EXPECT_TRUE(fileExists(dir.path("file")));
    // The path is judged by where it leads, with the step back out of the folder resolved.
    EXPECT_TRUE(fileExists(dir.path("folder/../file")));
    EXPECT_FALSE(fileExists(dir.path("folder")));
    EXPECT_FALSE(fileExists(dir.path("missing")));
    // NUL can be opened under any folder but is a device, so being able to open a name is not
    // enough to count as a file.
    EXPECT_FALSE(fileExists("NUL"));
    EXPECT_FALSE(fileExists(""));
    // Held by another program with no sharing at all, it is still there.
    const Handle held = holdOpen(dir.path("file"), GENERIC_WRITE, 0);
    EXPECT_TRUE(fileExists(dir.path("file")));
}

TEST(MakeFolders, MakesEveryMissingFolderOnTheWay)
{
    TempDir dir;
    EXPECT_EQ(makeFolders(dir.path("a/b\\c/d")), std::nullopt);
    // Finding d alone in a/b/c shows that both kinds of slash were taken as separators and that
    // "b\c" did not become one name.
    EXPECT_EQ(namesIn(dir.path("a/b/c")), std::vector<std::string>{"d"});
    // What is there already is fine, a drive's root included.
    EXPECT_EQ(makeFolders(dir.path("a/b")), std::nullopt);
    EXPECT_EQ(makeFolders(dir.path("a/b/")), std::nullopt);
    // The first three characters are the drive's root, such as "C:\". This needs the temporary
    // folder's path to begin with a drive letter.
    EXPECT_EQ(makeFolders(dir.path().substr(0, 3)), std::nullopt);

    dir.write("a/file", "x");
    // A file in the way gives the same kind whether it stands at the end of the path or in the
    // middle of it.
    for (const std::string& blocked : {dir.path("a/file"), dir.path("a/file/e")}) {
        SCOPED_TRACE(blocked);
        const auto failure = makeFolders(blocked);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FileFailure::Kind::NotAFile);
    }
}

// Paths are UTF-8 throughout: a name outside the ANSI code page is the same
// file to every call, and Windows sees its true name.
TEST(FileNames, AreUtf8)
{
    TempDir dir;
    // The name has characters of two, three and four bytes in UTF-8. The last of them lies outside
    // the basic plane and takes two units in UTF-16, so a conversion that goes unit by unit would
    // spoil it.
    const std::string name = "H\xC3\xA9lio Caf\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x8E\xB5";
    ASSERT_EQ(makeFolders(dir.path(name)), std::nullopt);
    const std::string path = dir.path(name + "/" + name + ".jpg");
    {
        // The block ends the temporary file's life before the checks, so they see only what stays
        // on disk after it is gone.
        TemporaryFile file(path);
        ASSERT_EQ(file.failure(), std::nullopt);
        ASSERT_EQ(file.write("logo"), std::nullopt);
        ASSERT_EQ(file.close(), std::nullopt);
        ASSERT_EQ(file.replaceFinal(), std::nullopt);
    }
    EXPECT_TRUE(fileExists(path));
    std::string bytes;
    EXPECT_TRUE(readInto(path, bytes).read);
    EXPECT_EQ(bytes, "logo");

    // The same name written out by hand in UTF-16. Had it been converted from the bytes above, a
    // mistake in the conversion would appear on both sides and go unnoticed.
    const std::wstring wideName = L"H\u00e9lio Caf\u00e9 \u2615 \U0001F3B5";
    const std::wstring expected =
        windows::wideText(dir.path()).value() + L"/" + wideName + L"/" + wideName + L".jpg";
    // Asks Windows directly, past the platform's own calls, which could agree with each other on a
    // wrong name.
    EXPECT_NE(GetFileAttributesW(expected.c_str()), INVALID_FILE_ATTRIBUTES);
    // The name comes back as the same UTF-8 bytes, and no temporary file is left beside it.
    EXPECT_EQ(namesIn(dir.path(name)), std::vector<std::string>{name + ".jpg"});
}
