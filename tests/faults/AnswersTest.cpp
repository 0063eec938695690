// Answers no well-behaved server gives, for the control file and for a logo:
// cut off, with broken chunk sizes, with a header block of 1 MiB, and with far
// more body than declared.
#include "digest/Md5.h"
#include "faults/BrokenAnswers.h"
#include "faults/Fixture.h"

#include <QMessageBox>
#include <filesystem>

using namespace quelmor;

namespace {

const QString kFailureMessage =
    QStringLiteral("Unable to get control file from server. Please try again in a few minutes.");

class BrokenControlFileAnswer : public FaultTest, public ::testing::WithParamInterface<BrokenAnswer>
{};

class BrokenLogoAnswer : public FaultTest, public ::testing::WithParamInterface<BrokenAnswer>
{};

} // namespace

// Only a whole control file that matches its digest text replaces the stored
// one and is loaded; whatever else arrives leaves nothing behind. The logo
// cache is untouched unless the catalogue loads.
TEST_P(BrokenControlFileAnswer, KeepsTheStoredFileAndLoadsOnlyTheWholeFile)
{
    const BrokenAnswer& answer = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), gone = logo(Qt::gray);
    const std::string control = publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    server.put("/quelmor.ctl", rawAnswer(answer.bytes(control), answer.serverStalls));
    writeServerSettings(1, 3, "Broken");
    work.write("quelmor.ctl", "Gone\r\n" + gone.digest + " ug\r\n");
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + a.fileName(), a.bytes);
    program.write("images/" + gone.fileName(), gone.bytes);
    FolderContents expectedWork = workFolder();
    FolderContents expectedCache = cache();

    start();

    // Only a whole control file takes the stored one's place.
    const bool loads = answer.arrives(control) == control.size();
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
TEST_P(BrokenLogoAnswer, StoresOnlyAWholeLogoAndAsksAgainAtTheNextStart)
{
    const BrokenAnswer& answer = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    const std::string control =
        publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    server.put(b.urlPath(), rawAnswer(answer.bytes(b.bytes), answer.serverStalls));
    writeServerSettings(1, 3, "Broken");
    const FolderContents settingsOnly = workFolder();

    start();

    const bool stored = answer.endsProperly && answer.arrives(b.bytes) == b.bytes.size();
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
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl",
                                                           a.urlPath(), b.urlPath(), c.urlPath()}));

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

INSTANTIATE_TEST_SUITE_P(ServerStopsMidBody, BrokenControlFileAnswer,
                         ::testing::ValuesIn(cutOffAnswers()), ByName());
INSTANTIATE_TEST_SUITE_P(ServerStopsMidBody, BrokenLogoAnswer, ::testing::ValuesIn(cutOffAnswers()),
                         ByName());
INSTANTIATE_TEST_SUITE_P(BrokenChunkSize, BrokenControlFileAnswer,
                         ::testing::ValuesIn(brokenChunkSizeAnswers()), ByName());
INSTANTIATE_TEST_SUITE_P(BrokenChunkSize, BrokenLogoAnswer,
                         ::testing::ValuesIn(brokenChunkSizeAnswers()), ByName());
INSTANTIATE_TEST_SUITE_P(HeaderOf1MiB, BrokenControlFileAnswer,
                         ::testing::ValuesIn(hugeHeaderAnswers()), ByName());
INSTANTIATE_TEST_SUITE_P(HeaderOf1MiB, BrokenLogoAnswer, ::testing::ValuesIn(hugeHeaderAnswers()),
                         ByName());
INSTANTIATE_TEST_SUITE_P(BodyBeyondItsLength, BrokenControlFileAnswer,
                         ::testing::ValuesIn(oversizedAnswers()), ByName());
INSTANTIATE_TEST_SUITE_P(BodyBeyondItsLength, BrokenLogoAnswer,
                         ::testing::ValuesIn(oversizedAnswers()), ByName());

namespace {

// What the server answers when the launcher asks for the digest text and the
// control file, while the stored control file is the current one.
struct StrayAnswers
{
    const char* name;
    CatalogueServer::Answer digest;
    CatalogueServer::Answer controlFile;
};

void PrintTo(const StrayAnswers& answers, std::ostream* out)
{
    *out << answers.name;
}

const StrayAnswers kStrayAnswers[] = {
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

class StoredControlFile : public FaultTest, public ::testing::WithParamInterface<StrayAnswers>
{};

} // namespace

// A good stored control file is replaced only by the control file the digest
// text names: an error page or a portal's page never takes its place, and
// nothing is left beside it.
TEST_P(StoredControlFile, IsNeverReplacedByAPageThatIsNoControlFile)
{
    const StrayAnswers& answers = GetParam();
    const std::string control = publish({{"A", "ua", Qt::red}});
    work.write("quelmor.ctl", control);
    server.put("/quelmor.dig", answers.digest);
    server.put("/quelmor.ctl", answers.controlFile);
    writeServerSettings(1, 3, "Stray");
    FolderContents expectedWork = workFolder();

    start();

    EXPECT_EQ(workFolder(), expectedWork);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kFailureMessage);
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
}

INSTANTIATE_TEST_SUITE_P(Stray, StoredControlFile, ::testing::ValuesIn(kStrayAnswers), ByName());
