// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TemporaryFile.h"

#include "core/Files.h"
#include "support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelmor;

namespace {

// Checks the life of a TemporaryFile in a real folder: it is created under a hidden, salted name
// beside its final path, written through its descriptor, then moved into place or removed when the
// object goes. replaceFinal overwrites a file already there, while publishFinal leaves it alone.
// Failures come back as errno values, with 0 for success. The last tests cover the clean-up of
// files left by programs that ended early, which relies on reading the final name back out of the
// temporary one.
std::string contentsOf(const std::string& path)
{
    return readWholeFile(path).bytes;
}

} // namespace

TEST(TemporaryFile, IsAHiddenNewFileBesideItsFinalPath)
{
    TempDir dir;
    const TemporaryFile first(dir.path("logo.jpg"));
    // Both objects live at once with the same final path, so the names must differ by more than
    // that path.
    const TemporaryFile second(dir.path("logo.jpg"));
    ASSERT_EQ(first.error(), 0);
    ASSERT_EQ(second.error(), 0);
    EXPECT_NE(first.path(), second.path());
    // The list holds pointers, so no TemporaryFile is copied into it.
    for (const TemporaryFile* file : {&first, &second}) {
        const auto name = std::filesystem::path(file->path()).filename().string();
        EXPECT_TRUE(name.starts_with(".logo.jpg.")) << name;
        EXPECT_TRUE(name.ends_with(".part")) << name;
        EXPECT_EQ(std::filesystem::path(file->path()).parent_path(), dir.path());
    }
}

TEST(TemporaryFile, IsRemovedUnlessMovedIntoPlace)
{
    TempDir dir;
    {
        // The inner scope ends the object's life before the folder is listed; its destructor is
        // what removes the half-written file.
        const TemporaryFile dropped(dir.path("quelmor.ctl"));
        ASSERT_EQ(writeAll(dropped.fd(), "half"), 0);
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(TemporaryFile, ReplacingTakesThePlaceOfWhatIsThere)
{
    TempDir dir;
    const auto final = dir.write("quelmor.ctl", "old");
    TemporaryFile file(final);
    ASSERT_EQ(writeAll(file.fd(), "new"), 0);
    // Closing comes before the move and has its own result checked, so an error reported only at
    // close is not missed.
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(file.replaceFinal(), 0);
    EXPECT_EQ(contentsOf(final), "new");
    // The old file and the temporary name are both gone: one entry is left, with the new content.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"quelmor.ctl"});
}

TEST(TemporaryFile, PublishingKeepsAFileAlreadyThere)
{
    TempDir dir;
    const auto final = dir.path("logo.jpg");
    {
        TemporaryFile file(final);
        ASSERT_EQ(writeAll(file.fd(), "first"), 0);
        EXPECT_EQ(file.publishFinal(), 0);
    }
    {
        TemporaryFile file(final);
        ASSERT_EQ(writeAll(file.fd(), "second"), 0);
        // The result is 0 although the bytes of "second" are not stored, so success here means
        // that a file is in place, not that it is this one.
        EXPECT_EQ(file.publishFinal(), 0);
    }
    EXPECT_EQ(contentsOf(final), "first");
    // Listed after both scopes have ended, so the second file's temporary name must be gone as
    // well.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"logo.jpg"});
}

// The constructor does not throw: it keeps the reason in error(), and a later replaceFinal gives
// the same ENOENT. The missing folder is not created on the way.
TEST(TemporaryFile, AFolderThatIsNotThereGivesTheSystemsReason)
{
    TempDir dir;
    TemporaryFile file(dir.path("missing/logo.jpg"));
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_EQ(file.replaceFinal(), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir.path("missing")));
}

// What a program that was killed left half written goes; what a running one
// writes, what is not a regular file, and whatever is not received for one of
// the caller's final names stays.
TEST(TemporaryFile, AbandonedFilesAreRemovedButNotOnesInUse)
{
    TempDir dir;
    // Gets the final name read back from a temporary one, not the name in the folder, and so
    // decides which programs' leftovers may go.
    const auto ours = [](std::string_view name) { return name == "quelmor.ctl"; };
    const std::string abandoned = dir.write(".quelmor.ctl.0123abcd.part", "half");
    // Its name passes the same tests as the abandoned one, so being held open by a live object is
    // what must save it.
    const TemporaryFile inUse(dir.path("quelmor.ctl"));
    ASSERT_EQ(inUse.error(), 0);
    // Each path fails in one respect: the final file itself, a final name the caller does not
    // claim, or a salt, leading dot or suffix that is not exactly right. A salt is eight lowercase
    // hexadecimal digits.
    const std::vector<std::string> kept = {
        dir.write("quelmor.ctl", "the control file"),
        dir.write(".notes.0123abcd.part", "someone else's final name"),
        dir.write(".quelmor.ctl.0123ABCD.part", "upper-case salt: not ours"),
        dir.write(".quelmor.ctl.0123abc.part", "seven digits"),
        dir.write("quelmor.ctl.0123abcd.part", "not hidden"),
        dir.write(".quelmor.ctl.0123abcd.partial", "other suffix"),
    };
    const std::string target = dir.write("target", "someone's file");
    // The link and the folder below have fully matching names, so they stay just because they are
    // not regular files. The link's target is read later to show that it was not touched through
    // the link.
    std::filesystem::create_symlink(target, dir.path(".quelmor.ctl.00000000.part"));
    std::filesystem::create_directory(dir.path(".quelmor.ctl.11111111.part"));

    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path(), ours), 1);

    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(inUse.path()));
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path(".quelmor.ctl.00000000.part")));
    EXPECT_EQ(contentsOf(target), "someone's file");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path(".quelmor.ctl.11111111.part")));
    // A folder that does not exist counts as nothing removed, not as an error.
    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path("no such folder"), ours), 0);
}

// The final name is read back from exactly the names TemporaryFile gives.
TEST(TemporaryFile, FinalNameIsReadBackOnlyFromATemporaryFilesName)
{
    const TempDir dir;
    const TemporaryFile file(dir.path("a.b.jpg"));
    ASSERT_EQ(file.error(), 0);
    // The final name has dots of its own, so the salt must be found from the end: ".a.b.jpg.",
    // eight digits and ".part" give "a.b.jpg".
    EXPECT_EQ(temporaryFileFinalName(std::filesystem::path(file.path()).filename().string()),
              "a.b.jpg");
    // The refused names have, in turn, an empty final name, no dot before the salt, and a "g"
    // among the hexadecimal digits.
    EXPECT_EQ(temporaryFileFinalName("..0123abcd.part"), std::nullopt);
    EXPECT_EQ(temporaryFileFinalName(".xy0123abcd.part"), std::nullopt);
    EXPECT_EQ(temporaryFileFinalName(".x.0123abcg.part"), std::nullopt);
    EXPECT_EQ(temporaryFileFinalName(".x.0123abcd.part"), "x");
}
