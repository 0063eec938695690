// SPDX-License-Identifier: GPL-3.0-or-later
// Responses no well-behaved server gives, for the control file and for a logo:
// cut off, with broken chunk sizes, with a header block of 1 MiB, with far
// more body than declared, and a byte at a time.
#include "digest/Md5.h"
#include "faults/BrokenResponses.h"
#include "faults/Fixture.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace quelmor;

namespace {

const QString kFailureMessage =
    QStringLiteral("Unable to get control file from server. Please try again in a few minutes.");

class BrokenControlFileResponse : public FaultTest,
                                  public ::testing::WithParamInterface<BrokenResponse>
{};

class BrokenLogoResponse : public FaultTest, public ::testing::WithParamInterface<BrokenResponse>
{};

} // namespace

// Only a whole control file that matches its digest text replaces the stored
// one and is loaded; whatever else arrives leaves nothing behind. The logo
// cache is untouched unless the catalogue loads.
TEST_P(BrokenControlFileResponse, KeepsTheStoredFileAndLoadsOnlyTheWholeFile)
{
    const BrokenResponse& response = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), gone = logo(Qt::gray);
    const std::string control = publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    server.put("/quelmor.ctl", rawResponse(response.bytes(control), response.serverStalls));
    writeServerSettings(1, 3, "Broken");
    work.write("quelmor.ctl", "Gone\r\n" + gone.digest + " ug\r\n");
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + a.fileName(), a.bytes);
    program.write("images/" + gone.fileName(), gone.bytes);
    FolderContents expectedWork = workFolder();
    FolderContents expectedCache = cache();

    start();

    // Only a whole control file takes the stored one's place.
    const bool loads = response.arrives(control) == control.size();
    if (loads) {
        expectedWork["quelmor.ctl"] = control;
        expectedCache[b.fileName()] = b.bytes;
    }
    EXPECT_EQ(workFolder(), expectedWork);
    EXPECT_EQ(cache(), expectedCache);
    EXPECT_EQ(statusText(), QStringLiteral("Update Complete"));
    if (loads) {
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(failureShown());
        EXPECT_EQ(shownStations(), (std::vector<std::size_t>{0, 1}));
        EXPECT_EQ(server.requests(),
                  (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl", b.urlPath()}));
    } else {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, kFailureMessage);
        EXPECT_TRUE(failureShown());
        EXPECT_TRUE(stations().empty());
        EXPECT_TRUE(shownStations().empty());
        EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
    }
}

// A logo is stored only from a transfer that ended properly with the whole
// logo; otherwise nothing is left under its name or beside it, the stations
// after it are fetched as usual, and the next start asks for it again.
TEST_P(BrokenLogoResponse, StoresOnlyAWholeLogoAndAsksAgainAtTheNextStart)
{
    const BrokenResponse& response = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    const std::string control =
        publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    server.put(b.urlPath(), rawResponse(response.bytes(b.bytes), response.serverStalls));
    writeServerSettings(1, 3, "Broken");
    const FolderContents settingsOnly = workFolder();

    start();

    const bool stored = response.endsProperly && response.arrives(b.bytes) == b.bytes.size();
    FolderContents expectedCache = {{a.fileName(), a.bytes}, {c.fileName(), c.bytes}};
    if (stored)
        expectedCache[b.fileName()] = b.bytes;
    EXPECT_EQ(cache(), expectedCache);
    FolderContents expectedWork = settingsOnly;
    expectedWork["quelmor.ctl"] = control;
    EXPECT_EQ(workFolder(), expectedWork);
    EXPECT_EQ(shownStations(),
              stored ? (std::vector<std::size_t>{0, 1, 2}) : (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(statusText(), QStringLiteral("Update Complete"));
    std::vector<std::string> asked = {"/quelmor.dig", "/quelmor.ctl", a.urlPath(), b.urlPath(),
                                      c.urlPath()};
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(sortedRequests(server), asked);

    server.put(b.urlPath(), b.bytes);
    const auto before = server.requests().size();
    updateAgain();
    const std::vector<std::string> nextRequests(server.requests().begin() + long(before),
                                                server.requests().end());
    EXPECT_EQ(nextRequests, stored ? (std::vector<std::string>{"/quelmor.dig"})
                                   : (std::vector<std::string>{"/quelmor.dig", b.urlPath()}));
    EXPECT_EQ(cache(),
              (FolderContents{
                  {a.fileName(), a.bytes}, {b.fileName(), b.bytes}, {c.fileName(), c.bytes}}));
}

INSTANTIATE_TEST_SUITE_P(ServerStopsMidBody, BrokenControlFileResponse,
                         ::testing::ValuesIn(cutOffResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(ServerStopsMidBody, BrokenLogoResponse,
                         ::testing::ValuesIn(cutOffResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(BrokenChunkSize, BrokenControlFileResponse,
                         ::testing::ValuesIn(brokenChunkSizeResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(BrokenChunkSize, BrokenLogoResponse,
                         ::testing::ValuesIn(brokenChunkSizeResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(HeaderOf1MiB, BrokenControlFileResponse,
                         ::testing::ValuesIn(hugeHeaderResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(HeaderOf1MiB, BrokenLogoResponse,
                         ::testing::ValuesIn(hugeHeaderResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(BodyBeyondItsLength, BrokenControlFileResponse,
                         ::testing::ValuesIn(oversizedResponses()), ByName());
INSTANTIATE_TEST_SUITE_P(BodyBeyondItsLength, BrokenLogoResponse,
                         ::testing::ValuesIn(oversizedResponses()), ByName());

namespace {

// What the server answers when the launcher asks for the digest text and the
// control file, while the stored control file is the current one.
struct StrayResponses
{
    const char* name;
    CatalogueServer::Response digest;
    CatalogueServer::Response controlFile;
};

void PrintTo(const StrayResponses& responses, std::ostream* out)
{
    *out << responses.name;
}

const StrayResponses kStrayResponses[] = {
    {"ErrorPagesForBoth",
     {503, "Service Unavailable", "<html>try later</html>"},
     {503, "Service Unavailable", "<html>try later</html>"}},
    // A captive portal answers every address with its own page.
    {"PortalPagesForBoth",
     {200, "OK", "<html>sign in first</html>"},
     {200, "OK", "<html>sign in first</html>"}},
    {"DigestCutShortAndAnErrorPage",
     {200, "OK", "87bc867aaa0a62920616d472594019"},
     {500, "Internal Server Error", "oops"}},
};

class StoredControlFile : public FaultTest, public ::testing::WithParamInterface<StrayResponses>
{};

} // namespace

// A good stored control file is replaced only by the control file the digest
// text names: an error page or a portal's page never takes its place, and
// nothing is left beside it.
TEST_P(StoredControlFile, IsNeverReplacedByAPageThatIsNoControlFile)
{
    const StrayResponses& responses = GetParam();
    const std::string control = publish({{"A", "ua", Qt::red}});
    work.write("quelmor.ctl", control);
    server.put("/quelmor.dig", responses.digest);
    server.put("/quelmor.ctl", responses.controlFile);
    writeServerSettings(1, 3, "Stray");
    FolderContents expectedWork = workFolder();

    start();

    EXPECT_EQ(workFolder(), expectedWork);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kFailureMessage);
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
}

INSTANTIATE_TEST_SUITE_P(Stray, StoredControlFile, ::testing::ValuesIn(kStrayResponses), ByName());

// A control file that comes a byte a second is never silent, yet would take
// hours: the start ends with the failure message once the first half minute
// brought less than the low-speed limit asks, with the reason in the details,
// and nothing is left in the working folder. The program's own limits, so the
// start takes its half minute.
TEST_F(FaultTest, AControlFileThatDripsEndsTheStartWithTheFailureMessage)
{
    const std::string control = publish({{"A", "ua", Qt::red}});
    CatalogueServer::Response dripped;
    dripped.body = control;
    dripped.drip = std::chrono::seconds(1);
    server.put("/quelmor.ctl", dripped);
    writeServerSettings(1, 3, "Dripped");
    const FolderContents settingsOnly = workFolder();
    const auto began = std::chrono::steady_clock::now();

    start();

    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_GE(took, std::chrono::seconds(29));
    EXPECT_LT(took, std::chrono::seconds(40));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kFailureMessage);
    const QString details = boxes.shown()[0].details;
    EXPECT_TRUE(details.contains(QRegularExpression(
        QStringLiteral("quelmor\\.ctl.*: the server sent [0-9]{1,2} bytes in 30 s"))))
        << details.toStdString();
    EXPECT_EQ(workFolder(), settingsOnly);
    EXPECT_TRUE(stations().empty());
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
}
