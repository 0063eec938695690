// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/VerifiedDownload.h"

#include "digest/Md5.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace quelmor;
using Placement = VerifiedDownload::Placement;

namespace {

// Hands the pieces over as a transfer does, up to the one the sink stops at;
// true when it took every piece.
bool receive(VerifiedDownload& download, const std::vector<std::string>& pieces)
{
    // A refused piece ends the loop but end is still called, so place can follow in either case.
    // With no pieces neither write nor end is called, which stands for a transfer that brought no
    // body.
    bool tookAll = true;
    for (const auto& piece : pieces)
        if (!download.write(piece)) {
            tookAll = false;
            break;
        }
    if (!pieces.empty())
        download.end();
    return tookAll;
}

// Two tables share this type. In the first, limit is the size limit and placed means the file was
// replaced; in the second, limit is the room in memory and placed means the body was held there.
struct Case
{
    const char* name;
    std::vector<std::string> pieces;
    bool transferred;
    std::string expectedDigestOf; // the bytes whose digest text is expected
    std::uint64_t limit;
    bool placed;
};

} // namespace

TEST(VerifiedDownload, OnlyAWholeMatchingBodyTakesItsPlace)
{
    // "control" has 7 bytes, so a limit of 7 lets it through. With 6, "cont" fits at 4 bytes and
    // "rol" is refused because it would make 7.
    const Case cases[] = {
        {"whole and matching", {"con", "trol"}, true, "control", 100, true},
        {"exactly at the limit", {"control"}, true, "control", 7, true},
        {"other bytes", {"error page"}, true, "control", 100, false},
        {"cut short", {"cont"}, true, "control", 100, false},
        {"a failed transfer", {"control"}, false, "control", 100, false},
        {"past the limit", {"cont", "rol"}, true, "control", 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The old contents make a refusal visible: they must still be there when the body is not
        // placed.
        const auto destination = dir.write("quelmor.ctl", "old");
        VerifiedDownload download(destination, c.limit);
        const bool tookAll = receive(download, c.pieces);
        // Wrong or short bodies are taken piece by piece without complaint, and it is place that
        // turns them down.
        EXPECT_EQ(tookAll, std::string(c.name) != "past the limit");
        EXPECT_EQ(
            download.place(c.transferred, digestTextOf(c.expectedDigestOf), Placement::Replace),
            c.placed);
        EXPECT_EQ(fileContents(destination), c.placed ? "control" : "old");
        // Whatever the outcome, no partly received file may remain beside the destination.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"quelmor.ctl"});
    }
}

TEST(VerifiedDownload, KeepingWhatIsThereLeavesAFileThatCameMeanwhile)
{
    TempDir dir;
    const auto destination = dir.path("logo.jpg");
    VerifiedDownload download(destination, 100);
    ASSERT_TRUE(receive(download, {"logo"}));
    // The other file appears after the body is complete but before place. KeepExisting then counts
    // as success, keeps the contents found there and leaves no second file behind.
    dir.write("logo.jpg", "stored by another launcher");
    EXPECT_TRUE(download.place(true, digestTextOf("logo"), Placement::KeepExisting));
    EXPECT_EQ(fileContents(destination), "stored by another launcher");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"logo.jpg"});
}

TEST(VerifiedDownload, NoBodyLeavesNothing)
{
    TempDir dir;
    VerifiedDownload download(dir.path("logo.jpg"), 100);
    // The transfer is reported as successful, yet without a single write there is nothing to
    // place.
    EXPECT_FALSE(download.place(true, digestTextOf(""), Placement::Replace));
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(VerifiedDownload, AFolderThatCannotTakeTheFileStopsTheTransferAtItsFirstBytes)
{
    TempDir dir;
    // The parent folder does not exist. Construction goes through, and the failure shows when
    // write returns false.
    VerifiedDownload download(dir.path("missing/logo.jpg"), 100);
    EXPECT_FALSE(receive(download, {"lo", "go"}));
    EXPECT_TRUE(download.couldNotWrite());
    EXPECT_FALSE(download.place(true, digestTextOf("logo"), Placement::Replace));
    // rfind with position 0 matches only at the start, so this fixes the prefix and leaves the
    // system's reason after it open. The message names the folder, not the file.
    EXPECT_EQ(download.failure().rfind("cannot write in " + dir.path("missing") + ": ", 0), 0u)
        << download.failure();
}

// Where no file can be made, a body that fits in the room given is
// received into memory, and kept only when it is whole and matches.
TEST(VerifiedDownload, WithRoomInMemoryABodyWithoutAFileIsHeldWhenItMatches)
{
    // "logo" has 4 bytes and fills a room of 4 exactly. In a room of 3, "lo" fits and "go" is
    // refused.
    const Case cases[] = {
        {"whole and matching", {"lo", "go"}, true, "logo", 100, true},
        {"exactly the room", {"logo"}, true, "logo", 4, true},
        {"other bytes", {"error page"}, true, "logo", 100, false},
        {"cut short", {"lo"}, true, "logo", 100, false},
        {"a failed transfer", {"logo"}, false, "logo", 100, false},
        {"past the room", {"lo", "go"}, true, "logo", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The size limit stays above the room: only the room ends this one.
        MemoryRoom room(c.limit);
        // The optional lets the download be destroyed while the room, declared before it, lives on
        // to be measured.
        std::optional<VerifiedDownload> download;
        download.emplace(dir.path("missing/logo.jpg"), 100, &room);
        EXPECT_EQ(receive(*download, c.pieces), std::string(c.name) != "past the room");
        // place returns false even for a matching body, because no file came to be. Success shows
        // only in takeHeld, so a caller has to ask there as well.
        EXPECT_FALSE(download->place(c.transferred, digestTextOf(c.expectedDigestOf),
                                     Placement::KeepExisting));
        EXPECT_TRUE(download->couldNotWrite());
        EXPECT_EQ(download->takeHeld(),
                  c.placed ? std::optional<std::string>("logo") : std::nullopt);
        // The body is handed out once; a second call finds nothing.
        EXPECT_FALSE(download->takeHeld());
        EXPECT_TRUE(namesIn(dir.path()).empty());
        // What is held stays taken from the room; the rest is given back.
        download.reset();
        // With a room of 100, a held "logo" leaves 96 even after the download is gone. A body that
        // was turned down leaves the full 100.
        EXPECT_EQ(room.left(), c.limit - (c.placed ? 4 : 0));
    }
}
