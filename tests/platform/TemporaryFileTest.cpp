// SPDX-License-Identifier: GPL-3.0-or-later
// Files written beside their place, and what runs that ended without tidying
// up left of them.
#include "platform/Files.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelmor;

namespace {

// The names in the folder that TemporaryFile gives, for the final name.
std::vector<std::string> temporaryNamesFor(const std::string& folder, std::string_view finalName)
{
    std::vector<std::string> names;
    for (const std::string& name : namesIn(folder))
        if (temporaryFileFinalName(name) == finalName)
            names.push_back(name);
    return names;
}

} // namespace

TEST(TemporaryFile, IsAHiddenNewFileBesideItsFinalPath)
{
    TempDir dir;
    const TemporaryFile first(dir.path("logo.jpg"));
    const TemporaryFile second(dir.path("logo.jpg"));
    ASSERT_EQ(first.failure(), std::nullopt);
    ASSERT_EQ(second.failure(), std::nullopt);
    EXPECT_EQ(first.finalPath(), dir.path("logo.jpg"));
    const auto names = temporaryNamesFor(dir.path(), "logo.jpg");
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        EXPECT_TRUE(name.starts_with(".logo.jpg.")) << name;
        EXPECT_TRUE(name.ends_with(".part")) << name;
    }
}

TEST(TemporaryFile, IsRemovedUnlessMovedIntoPlace)
{
    TempDir dir;
    {
        TemporaryFile dropped(dir.path("quelmor.ctl"));
        ASSERT_EQ(dropped.write("half"), std::nullopt);
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(TemporaryFile, ReplacingTakesThePlaceOfWhatIsThere)
{
    TempDir dir;
    const auto final = dir.write("quelmor.ctl", "old");
    TemporaryFile file(final);
    ASSERT_EQ(file.write("new"), std::nullopt);
    ASSERT_EQ(file.close(), std::nullopt);
    EXPECT_EQ(file.replaceFinal(), std::nullopt);
    EXPECT_EQ(fileContents(final), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"quelmor.ctl"});
}

TEST(TemporaryFile, PublishingKeepsAFileAlreadyThere)
{
    TempDir dir;
    const auto final = dir.path("logo.jpg");
    for (const std::string bytes : {"first", "second"}) {
        TemporaryFile file(final);
        ASSERT_EQ(file.write(bytes), std::nullopt);
        EXPECT_EQ(file.publishFinal(), std::nullopt);
    }
    EXPECT_EQ(fileContents(final), "first");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"logo.jpg"});
}

TEST(TemporaryFile, AFolderThatIsNotThereIsToldAsSuch)
{
    TempDir dir;
    TemporaryFile file(dir.path("missing/logo.jpg"));
    ASSERT_TRUE(file.failure());
    EXPECT_EQ(file.failure()->kind, FileFailure::Kind::NotFound);
    EXPECT_FALSE(file.failure()->reason.empty());
    EXPECT_TRUE(file.write("x"));
    EXPECT_TRUE(file.replaceFinal());
    EXPECT_FALSE(std::filesystem::exists(dir.path("missing")));
}

// What a program that was killed left half written goes; what a running one
// writes, what is not a regular file, and whatever is not received for one of
// the caller's final names stays.
TEST(TemporaryFile, AbandonedFilesAreRemovedButNotOnesInUse)
{
    TempDir dir;
    const auto ours = [](std::string_view name) { return name == "quelmor.ctl"; };
    const std::string abandoned = dir.write(".quelmor.ctl.0123abcd.part", "half");
    const TemporaryFile inUse(dir.path("quelmor.ctl"));
    ASSERT_EQ(inUse.failure(), std::nullopt);
    std::vector<std::string> kept = {
        dir.write("quelmor.ctl", "the control file"),
        dir.write(".notes.0123abcd.part", "someone else's final name"),
        dir.write(".quelmor.ctl.0123abc.part", "seven digits"),
        dir.write("quelmor.ctl.0123abcd.part", "not hidden"),
        dir.write(".quelmor.ctl.0123abcd.partial", "other suffix"),
    };
    // Where names that differ only in case are one, the upper-case salt would
    // be the abandoned file itself.
    if (!namesIgnoreCase(dir.path()))
        kept.push_back(dir.write(".quelmor.ctl.0123ABCD.part", "upper-case salt: not ours"));
    const std::string target = dir.write("target", "someone's file");
    // Not every system lets a user make a link (Windows without developer
    // mode; Wine, which makes none).
    const bool linked = makeSymbolicLink(target, dir.path(".quelmor.ctl.00000000.part"));
    std::filesystem::create_directory(dir.path(".quelmor.ctl.11111111.part"));
    const auto inUseNames = [&] {
        std::vector<std::string> names;
        for (const std::string& name : temporaryNamesFor(dir.path(), "quelmor.ctl"))
            if (name != ".quelmor.ctl.0123abcd.part" && name != ".quelmor.ctl.00000000.part" &&
                name != ".quelmor.ctl.11111111.part")
                names.push_back(name);
        return names;
    };
    ASSERT_EQ(inUseNames().size(), 1u);

    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path(), ours), 1);

    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_EQ(inUseNames().size(), 1u);
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(isSymbolicLink(dir.path(".quelmor.ctl.00000000.part")), linked);
    EXPECT_EQ(fileContents(target), "someone's file");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path(".quelmor.ctl.11111111.part")));
    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path("no such folder"), ours), 0);
}

// The final name is read back from exactly the names TemporaryFile gives.
TEST(TemporaryFile, FinalNameIsReadBackOnlyFromATemporaryFilesName)
{
    const TempDir dir;
    const TemporaryFile file(dir.path("a.b.jpg"));
    ASSERT_EQ(file.failure(), std::nullopt);
    EXPECT_EQ(temporaryNamesFor(dir.path(), "a.b.jpg").size(), 1u);
    EXPECT_EQ(temporaryFileFinalName("..0123abcd.part"), std::nullopt);
    EXPECT_EQ(temporaryFileFinalName(".xy0123abcd.part"), std::nullopt);
    EXPECT_EQ(temporaryFileFinalName(".x.0123abcg.part"), std::nullopt);
    EXPECT_EQ(temporaryFileFinalName(".x.0123abcd.part"), "x");
}
