// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TemporaryFile.h"

#include "core/Files.h"
#include "support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quelmor;

namespace {

std::string contentsOf(const std::string& path)
{
    return readWholeFile(path).bytes;
}

} // namespace

TEST(TemporaryFile, IsAHiddenNewFileBesideItsFinalPath)
{
    TempDir dir;
    const TemporaryFile first(dir.path("logo.jpg"));
    const TemporaryFile second(dir.path("logo.jpg"));
    ASSERT_EQ(first.error(), 0);
    ASSERT_EQ(second.error(), 0);
    EXPECT_NE(first.path(), second.path());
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
    ASSERT_EQ(file.close(), 0);
    EXPECT_EQ(file.replaceFinal(), 0);
    EXPECT_EQ(contentsOf(final), "new");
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
        EXPECT_EQ(file.publishFinal(), 0);
    }
    EXPECT_EQ(contentsOf(final), "first");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"logo.jpg"});
}

TEST(TemporaryFile, AFolderThatIsNotThereGivesTheSystemsReason)
{
    TempDir dir;
    TemporaryFile file(dir.path("missing/logo.jpg"));
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_EQ(file.replaceFinal(), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir.path("missing")));
}

// What a program that was killed left half written goes; what a running one
// writes, and whatever merely looks like it, stays.
TEST(TemporaryFile, AbandonedFilesAreRemovedButNotOnesInUse)
{
    TempDir dir;
    const std::string abandoned = dir.write(".quelmor.ctl.0123abcd.part", "half");
    const std::string logoAbandoned =
        dir.write(".d41d8cd98f00b204e9800998ecf8427e.jpg.ffffffff.part", "x");
    const TemporaryFile inUse(dir.path("quelmor.ctl"));
    ASSERT_EQ(inUse.error(), 0);
    const std::vector<std::string> kept = {
        dir.write("quelmor.ctl", "the control file"),
        dir.write(".quelmor.ctl.0123ABCD.part", "upper-case salt: not ours"),
        dir.write(".quelmor.ctl.0123abc.part", "seven digits"),
        dir.write("quelmor.ctl.0123abcd.part", "not hidden"),
        dir.write(".quelmor.ctl.0123abcd.partial", "other suffix"),
    };
    const std::string target = dir.write("target", "someone's file");
    std::filesystem::create_symlink(target, dir.path(".link.00000000.part"));
    std::filesystem::create_directory(dir.path(".folder.00000000.part"));

    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path()), 2);

    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_FALSE(std::filesystem::exists(logoAbandoned));
    EXPECT_TRUE(std::filesystem::exists(inUse.path()));
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path(".link.00000000.part")));
    EXPECT_EQ(contentsOf(target), "someone's file");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path(".folder.00000000.part")));
    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path("no such folder")), 0);
}
