// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Files.h"
#include "platform/windows/Handle.h"
#include "platform/windows/Printing.h"
#include "platform/windows/WideText.h"
#include "support/TempDir.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

using namespace quelmor;
using windows::Handle;

namespace {

// Writes a whole file through a temporary file and one way of putting it in place.
std::optional<FileFailure> store(const std::string& path, const std::string& bytes, bool replace)
{
    TemporaryFile file(path);
    if (file.failure())
        return file.failure();
    if (auto failure = file.write(bytes))
        return failure;
    if (auto failure = file.close())
        return failure;
    return replace ? file.replaceFinal() : file.publishFinal();
}

bool isTemporaryName(const std::string& name, const std::string& finalName)
{
    return std::regex_match(name, std::regex("\\." + finalName + "\\.[0-9a-f]{8}\\.part"));
}

} // namespace

TEST(TemporaryFile, IsMadeBesideTheFinalNameAndGoesUnlessMovedIntoPlace)
{
    TempDir dir;
    {
        TemporaryFile file(dir.path("final.txt"));
        ASSERT_EQ(file.failure(), std::nullopt);
        EXPECT_EQ(file.finalPath(), dir.path("final.txt"));
        EXPECT_EQ(file.write("unfinished"), std::nullopt);
        const auto names = namesIn(dir.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(isTemporaryName(names[0], "final.txt")) << names[0];
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());

    // Moved, it is the new owner's to put in place.
    std::optional<TemporaryFile> kept;
    {
        TemporaryFile file(dir.path("moved.txt"));
        file.write("moved");
        kept.emplace(std::move(file));
    }
    EXPECT_EQ(namesIn(dir.path()).size(), 1u);
    EXPECT_EQ(kept->replaceFinal(), std::nullopt);
    kept.reset();
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"moved.txt"});
    EXPECT_EQ(fileContents(dir.path("moved.txt")), "moved");
}

TEST(TemporaryFile, ReplaceTakesTheFinalNamePublishKeepsAFileThere)
{
    TempDir dir;
    struct Case
    {
        std::string name;
        bool replace;
        bool existing;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"replace over a file", true, true, "new"},
        {"replace a free name", true, false, "new"},
        {"publish over a file", false, true, "old"},
        {"publish a free name", false, false, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string path = folder.path("file");
        if (c.existing)
            folder.write("file", "old");
        EXPECT_EQ(store(path, "new", c.replace), std::nullopt);
        EXPECT_EQ(fileContents(path), c.expected);
        // Nothing is left beside it.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"file"});
    }
}

TEST(TemporaryFile, GoesIntoPlaceWhileStillOpen)
{
    TempDir dir;
    for (const bool replace : {true, false}) {
        TemporaryFile file(dir.path(replace ? "replaced" : "published"));
        ASSERT_EQ(file.write("written"), std::nullopt);
        EXPECT_EQ(replace ? file.replaceFinal() : file.publishFinal(), std::nullopt);
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"published", "replaced"}));
    // Closed once in place: anyone may read it, DenyWrite included.
    std::string bytes;
    EXPECT_TRUE(readFileInto(dir.path("replaced"), ShareMode::DenyWrite, 100, bytes).read);
    EXPECT_EQ(bytes, "written");
}

TEST(TemporaryFile, ReportsWhatCannotBeDone)
{
    TempDir dir;
    {
        TemporaryFile file(dir.path("missing/file"));
        ASSERT_TRUE(file.failure());
        EXPECT_EQ(file.failure()->kind, FileFailure::Kind::NotFound);
        EXPECT_FALSE(file.failure()->reason.empty());
        // Every later step tells the same.
        EXPECT_TRUE(sameFailure(file.write("x"), file.failure()));
        EXPECT_TRUE(sameFailure(file.replaceFinal(), file.failure()));
        EXPECT_TRUE(sameFailure(file.publishFinal(), file.failure()));
    }
    {
        CreateDirectoryW(windows::wideText(dir.path("folder"))->c_str(), nullptr);
        const auto failure = store(dir.path("folder"), "x", true);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, FileFailure::Kind::NotAFile);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"folder"});
    }
    {
        // The file is gone once it went into place: the step is not taken twice.
        TemporaryFile file(dir.path("once"));
        EXPECT_EQ(file.replaceFinal(), std::nullopt);
        const auto again = file.replaceFinal();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->kind, FileFailure::Kind::NotFound);
    }
}

// It is held while open: no one can open it exclusively, which is how a
// file in use is told from one that a program which died left behind.
TEST(TemporaryFile, IsHeldWhileOpen)
{
    TempDir dir;
    TemporaryFile file(dir.path("final"));
    ASSERT_EQ(file.write("partial"), std::nullopt);
    const std::string name = namesIn(dir.path()).at(0);
    std::string bytes;
    const FileRead exclusive = readFileInto(dir.path(name), ShareMode::Exclusive, 100, bytes);
    EXPECT_FALSE(exclusive.read);
    ASSERT_TRUE(exclusive.openFailure);
    EXPECT_EQ(exclusive.openFailure->kind, FileFailure::Kind::NoAccess);
    // As a reader that takes no lock reads it on Linux.
    EXPECT_TRUE(readFileInto(dir.path(name), ShareMode::DenyNone, 100, bytes).read);
    EXPECT_EQ(bytes, "partial");

    EXPECT_EQ(file.close(), std::nullopt);
    EXPECT_TRUE(readFileInto(dir.path(name), ShareMode::Exclusive, 100, bytes).read);
}

// A reader that reads the final file again and again while it is replaced
// sees the old file or the new one, whole, every time, and never none.
TEST(TemporaryFile, ReplaceIsSeenWholeByAConcurrentReader)
{
    TempDir dir;
    const std::string path = dir.path("control");
    const std::vector<std::string> versions = {std::string(300000, 'a'), std::string(200000, 'b')};
    ASSERT_EQ(store(path, versions[0], true), std::nullopt);

    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0, wrong = 0, missing = 0;
    std::thread reader([&] {
        std::string bytes;
        while (!stop) {
            const FileRead read = readFileInto(path, ShareMode::DenyWrite, 1 << 20, bytes);
            if (!read.read && !read.openFailure)
                ++missing;
            if (read.read) {
                ++reads;
                if (bytes != versions[0] && bytes != versions[1])
                    ++wrong;
            }
            // Between two reads the file is no one's for a moment, as between
            // any reader's; one that held it for good would hold off a
            // replacement for good (TemporaryFile.ReplaceWaitsOutABriefReader).
            Sleep(5);
        }
    });
    // The replacements begin once the reader reads, and go on until it has
    // read a few times between them, however the threads are scheduled.
    constexpr int kLeastReplacements = 40;
    constexpr int kLeastReadsMeanwhile = 10;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (reads == 0 && std::chrono::steady_clock::now() < deadline)
        Sleep(1);
    const int readsBefore = reads;
    int failures = 0;
    std::size_t last = 0;
    for (int i = 1; i <= kLeastReplacements || (reads - readsBefore < kLeastReadsMeanwhile &&
                                                std::chrono::steady_clock::now() < deadline);
         ++i) {
        last = std::size_t(i % 2);
        if (store(path, versions[last], true))
            ++failures;
    }
    stop = true;
    reader.join();

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_GE(reads - readsBefore, kLeastReadsMeanwhile);
    EXPECT_EQ(fileContents(path), versions[last]);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"control"});
}

// Windows cannot replace a file that is open; a reader holds the final file
// for a moment only, and the replacement waits for it, but not for one that
// keeps it open.
TEST(TemporaryFile, ReplaceWaitsOutABriefReader)
{
    TempDir dir;
    const std::string path = dir.write("control", "old");
    const auto holdFor = [&](std::chrono::milliseconds time) {
        auto held = std::make_shared<Handle>(CreateFileW(windows::wideText(path)->c_str(),
                                                         GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                         OPEN_EXISTING, 0, nullptr));
        return std::thread([held, time] {
            std::this_thread::sleep_for(time);
            held->close();
        });
    };

    std::thread brief = holdFor(std::chrono::milliseconds(30));
    EXPECT_EQ(store(path, "new", true), std::nullopt);
    brief.join();
    EXPECT_EQ(fileContents(path), "new");

    std::thread lasting = holdFor(std::chrono::milliseconds(500));
    const auto failure = store(path, "newer", true);
    lasting.join();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FileFailure::Kind::NoAccess);
    EXPECT_EQ(fileContents(path), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"control"});
}

TEST(RemoveAbandonedTemporaryFiles, RemovesOnlyOurOwnThatNoOneHolds)
{
    TempDir dir;
    const auto ours = [](std::string_view finalName) { return finalName.ends_with(".jpg"); };
    dir.write(".a.jpg.0123abcd.part", "abandoned");
    dir.write(".b.jpg.89abcdef.part", "abandoned");
    dir.write(".c.txt.0123abcd.part", "another program's");
    dir.write(".d.jpg.0123ABCD.part", "not a name we give");
    dir.write("e.jpg.0123abcd.part", "not a name we give");
    dir.write("f.jpg", "a final file");
    CreateDirectoryW(windows::wideText(dir.path(".g.jpg.0123abcd.part"))->c_str(), nullptr);
    // Another program's file, open and shared with everyone, is held.
    const std::string heldPath = dir.write(".h.jpg.0123abcd.part", "in use");
    const Handle held(CreateFileW(windows::wideText(heldPath)->c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.isOpen());
    // A running update's own.
    TemporaryFile running(dir.path("i.jpg"));
    ASSERT_EQ(running.write("being written"), std::nullopt);
    const auto before = namesIn(dir.path());

    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path(), ours), 2);

    auto expected = before;
    std::erase(expected, ".a.jpg.0123abcd.part");
    std::erase(expected, ".b.jpg.89abcdef.part");
    EXPECT_EQ(namesIn(dir.path()), expected);
    // Nothing of a folder that is not there, nor a second time.
    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path("missing"), ours), 0);
    EXPECT_EQ(removeAbandonedTemporaryFiles(dir.path() + "/", ours), 0);
}
