// SPDX-License-Identifier: GPL-3.0-or-later
// A server that relocates every request onward, for ever.
#include "digest/Md5.h"
#include "faults/Fixture.h"
#include "http/HttpClient.h"

#include <algorithm>
#include <filesystem>

using namespace quelmor;

namespace {

enum class Chained
{
    Digest,
    ControlFile,
    Logo
};

struct EndlessChain
{
    const char* name;
    Chained where;
    const char* body; // each relocation response's body; empty for none
};

void PrintTo(const EndlessChain& chain, std::ostream* out)
{
    *out << chain.name;
}

const EndlessChain kChains[] = {
    {"DigestWithoutBody", Chained::Digest, ""},
    {"DigestWithBody", Chained::Digest, "moved on"},
    {"ControlFileWithoutBody", Chained::ControlFile, ""},
    {"ControlFileWithBody", Chained::ControlFile, "moved on"},
    {"LogoWithoutBody", Chained::Logo, ""},
    {"LogoWithBody", Chained::Logo, "moved on"},
};

// The requests one transfer makes along the chain: the address and the
// relocations the client follows.
std::vector<std::string> along(const std::string& path)
{
    std::vector<std::string> requests{path};
    for (int link = 1; link <= HttpClient::kMaxRelocations; ++link)
        requests.push_back(path + "/" + std::to_string(link));
    return requests;
}

class EndlessRelocation : public FaultTest, public ::testing::WithParamInterface<EndlessChain>
{};

} // namespace

// The transfer gives up after the client's relocation limit and the start
// runs on. No relocation's body reaches a file, not even the last one's: a
// chain with bodies leaves the files as one without.
TEST_P(EndlessRelocation, EndsTheTransferAndTheStartRunsOn)
{
    const EndlessChain& chain = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue), gone = logo(Qt::gray);
    const std::string control =
        publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    const std::string chainStart = chain.where == Chained::Digest        ? "/quelmor.dig"
                                   : chain.where == Chained::ControlFile ? "/quelmor.ctl"
                                                                         : b.urlPath();
    server.relocateEndlessly(chainStart, chain.body);
    writeServerSettings(1, 3, "Chained");
    const std::string oldControl = "Gone\r\n" + gone.digest + " ug\r\n";
    work.write("quelmor.ctl", oldControl);
    FolderContents expectedWork = workFolder();

    start();

    const std::vector<std::string> chained = along(chainStart);
    std::vector<std::string> expectedRequests;
    FolderContents expectedCache;
    if (chain.where == Chained::Logo) {
        expectedRequests = {"/quelmor.dig", "/quelmor.ctl", a.urlPath()};
        expectedRequests.insert(expectedRequests.end(), chained.begin(), chained.end());
        expectedRequests.push_back(c.urlPath());
        expectedCache = {{a.fileName(), a.bytes}, {c.fileName(), c.bytes}};
        expectedWork["quelmor.ctl"] = control;
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(shownStations(), (std::vector<std::size_t>{0, 2}));
    } else {
        if (chain.where == Chained::Digest) {
            expectedRequests = chained;
            // Fetched, but with no digest text to match it is not stored.
            expectedRequests.push_back("/quelmor.ctl");
        } else {
            expectedRequests = {"/quelmor.dig"};
            expectedRequests.insert(expectedRequests.end(), chained.begin(), chained.end());
        }
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(failureShown());
        EXPECT_TRUE(stations().empty());
    }
    std::sort(expectedRequests.begin(), expectedRequests.end());
    EXPECT_EQ(sortedRequests(server), expectedRequests);
    EXPECT_EQ(cache(), expectedCache);
    EXPECT_EQ(workFolder(), expectedWork);
    EXPECT_EQ(statusText(), QStringLiteral("Update Complete"));
}

INSTANTIATE_TEST_SUITE_P(Chains, EndlessRelocation, ::testing::ValuesIn(kChains), ByName());
