// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueUpdate.h"

#include "catalogue/DistributionSettings.h"
#include "catalogue/HeldLogos.h"
#include "catalogue/LogoFetches.h"
#include "core/Error.h"
#include "digest/Md5.h"
#include "platform/Files.h"
#include "support/CatalogueFixture.h"
#include "support/EventLoop.h"
#include "support/HeldFile.h"
#include "support/UpdateRun.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

using namespace quelmor;

namespace {

using namespace std::chrono_literals;

struct Update
{
    UpdateResult result;
    std::vector<std::string> statuses;
    std::vector<std::string> failures;
};

std::vector<std::string> namesOf(const std::vector<Station>& stations)
{
    std::vector<std::string> names;
    for (const auto& station : stations)
        names.push_back(station.name);
    return names;
}

class CatalogueUpdateTest : public CatalogueFixture
{
protected:
    // One update as the launcher makes it: the settings file read, then the
    // update, its status texts and failed steps recorded.
    Update update() { return update(locations().controlFile); }

    Update update(const std::string& controlFile)
    {
        const CatalogueLocations where = locations();
        UpdateRecord record;
        CatalogueUpdate updating(readDistributionSettings(where.settingsFile), controlFile,
                                 logoCache(), record);
        if (limits)
            updating.setTimeLimits(*limits);
        Update run;
        run.result = runUpdate(updating, record);
        run.statuses = record.statuses;
        run.failures = record.failures;
        return run;
    }

    // Limits of the tests' own, so that waiting for one takes a moment.
    std::optional<TimeLimits> limits;

    std::vector<std::string> requestsSince(std::size_t count) const
    {
        return {server.requests().begin() + long(count), server.requests().end()};
    }
};

} // namespace

TEST_F(CatalogueUpdateTest, FirstStartFetchesDigestControlFileAndLogos)
{
    const std::string control = publish(
        {{"Alpha", "http://a/stream", logo("red")}, {"Beta", "http://b/stream", logo("green")}});
    writeServerSettings(2, 2, "Stations");

    const Update run = update();

    const auto alpha = digestTextOf(logo("red")), beta = digestTextOf(logo("green"));
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl", "/logos/" + alpha + ".jpg",
                                        "/logos/" + beta + ".jpg"}));
    EXPECT_EQ(readFile(work.path("quelmor.ctl")), control);
    EXPECT_EQ(readFile(logoPath(alpha)), logo("red"));
    EXPECT_EQ(readFile(logoPath(beta)), logo("green"));
    EXPECT_TRUE(run.result.verified);
    EXPECT_EQ(run.result.stations, (std::vector<Station>{{"Alpha", alpha, "http://a/stream"},
                                                         {"Beta", beta, "http://b/stream"}}));
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Checking for updates", "Fetching updates",
                                                      "Processing Alpha", "Fetching Alpha",
                                                      "Processing Beta", "Fetching Beta"}));
}

TEST_F(CatalogueUpdateTest, SecondStartMakesOnlyTheDigestTransfer)
{
    publish({{"Alpha", "http://a/stream", logo("red")}});
    writeServerSettings(1, 3, "");
    update();
    const auto firstCount = server.requests().size();

    const Update second = update();
    EXPECT_EQ(requestsSince(firstCount), std::vector<std::string>{"/quelmor.dig"});
    EXPECT_EQ(second.statuses,
              (std::vector<std::string>{"Checking for updates", "Processing Alpha"}));
    EXPECT_EQ(second.result.stations.size(), 1u);
}

TEST_F(CatalogueUpdateTest, DigestResponseMatchesOnlyByItsFirst32Characters)
{
    const std::string control = "A\r\nd u\r\n";
    const std::string digest = digestTextOf(control);
    std::string upper = digest;
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case
    {
        std::string response;
        bool matches;
    };
    const std::vector<Case> cases = {
        {digest, true},
        {digest + "\r\n", true},
        {digest + "  quelmor.ctl\n", true},
        {upper, false},
        {" " + digest, false},
        {"\r\n" + digest, false},
        {digest.substr(0, 31), false},
        {"", false},
    };
    writeServerSettings(1, 3, "");
    for (const auto& c : cases) {
        work.write("quelmor.ctl", control);
        server.put("/quelmor.ctl", control);
        server.put("/quelmor.dig", c.response);
        const auto before = server.requests().size();
        const Update run = update();
        const auto requests = requestsSince(before);
        const bool fetchedControlFile =
            std::find(requests.begin(), requests.end(), "/quelmor.ctl") != requests.end();
        EXPECT_EQ(!fetchedControlFile, c.matches) << "response [" << c.response << "]";
        EXPECT_EQ(run.result.verified, c.matches) << c.response;
        EXPECT_EQ(run.result.stations.size(), c.matches ? 1u : 0u) << c.response;
    }
}

TEST_F(CatalogueUpdateTest, ShortDigestResponseFailsEvenWithACurrentControlFile)
{
    const std::string control = publish({{"Alpha", "http://a/stream", logo("red")}});
    work.write("quelmor.ctl", control); // current, but the server's response is unusable
    server.put("/quelmor.dig", digestTextOf(control).substr(0, 31));
    writeServerSettings(1, 3, "");

    const Update run = update();

    EXPECT_FALSE(run.result.verified);
    EXPECT_TRUE(run.result.stations.empty());
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Checking for updates", "Fetching updates"}));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
}

TEST_F(CatalogueUpdateTest, NoSettingsFileMeansTwoFailedTransfers)
{
    const Update run = update();
    EXPECT_FALSE(run.result.verified);
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Checking for updates", "Fetching updates"}));
    EXPECT_FALSE(std::filesystem::exists(work.path("quelmor.ctl")));
}

TEST_F(CatalogueUpdateTest, RelocationWithABodyStoresAndLoadsTheControlFileItLeadsTo)
{
    const std::string control = publish({{"Alpha", "http://a/stream", logo("red")}});
    server.put("/moved.ctl", control);
    server.put("/quelmor.ctl", {302, "Found", "moved to /moved.ctl",
                                "Location: " + server.url("/moved.ctl") + "\r\n"});
    writeServerSettings(1, 3, "");

    const Update run = update();

    EXPECT_EQ(readFile(work.path("quelmor.ctl")), control);
    EXPECT_TRUE(run.result.verified);
    EXPECT_EQ(namesOf(run.result.stations), (std::vector<std::string>{"Alpha"}));
}

TEST_F(CatalogueUpdateTest, FailedLogoTransfersLeaveNothingInTheCache)
{
    const std::string good = logo("red");
    const std::string digest = digestTextOf(good);
    const std::string wrong = digestTextOf(logo("blue"));
    const std::string control = "Missing\r\n" + digest + " u1\r\nWrong\r\n" + wrong + " u2\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    server.put("/logos/" + wrong + ".jpg", good); // contents do not match the name
    writeServerSettings(1, 3, "");

    update(); // the first logo is answered with 404 with a page
    EXPECT_FALSE(std::filesystem::exists(logoPath(digest)));
    EXPECT_FALSE(std::filesystem::exists(logoPath(wrong)));
    EXPECT_TRUE(std::filesystem::is_empty(program.path("images")));

    server.put("/logos/" + digest + ".jpg", good);
    update();
    EXPECT_EQ(readFile(logoPath(digest)), good);
    EXPECT_EQ(
        std::count(server.requests().begin(), server.requests().end(), "/logos/" + digest + ".jpg"),
        2);
}

TEST_F(CatalogueUpdateTest, PresentLogoFilesAreNeverFetchedOrTouched)
{
    publish({{"Alpha", "u", logo("red")}});
    const std::string digest = digestTextOf(logo("red"));
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + digest + ".jpg", "damaged");
    writeServerSettings(1, 3, "");

    const Update run = update();
    EXPECT_EQ(readFile(logoPath(digest)), "damaged");
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
    EXPECT_EQ(run.statuses, (std::vector<std::string>{"Checking for updates", "Fetching updates",
                                                      "Processing Alpha"}));
}

// A logo named by no digest text could never match its name, and may be no
// file name at all: it is neither looked for nor fetched, and no step fails
// for it; its station loads, and the log says once why it has no logo.
TEST_F(CatalogueUpdateTest, ALogoNamedByNoDigestTextIsNeverFetched)
{
    const std::string hex = digestTextOf("x");
    std::string upper = hex;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const struct
    {
        const char* name;
        std::string digest;
    } cases[] = {
        {"Up", "../x"},
        {"Back", "a\\b"},
        {"Short", hex.substr(1)},
        {"Upper", upper},
        {"Longer than a file name", std::string(300, 'a')},
        {"Four million", std::string(4'000'000, 'f')},
    };
    std::string control;
    std::vector<std::string> names;
    for (const auto& c : cases) {
        control += std::string(c.name) + "\r\n" + c.digest + " u\r\n";
        names.push_back(c.name);
    }
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(1, 3, "");

    testing::internal::CaptureStderr();
    const Update run = update();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
    EXPECT_EQ(namesOf(run.result.stations), names);
    EXPECT_TRUE(run.failures.empty());
    EXPECT_FALSE(std::filesystem::exists(program.path("images")) &&
                 !std::filesystem::is_empty(program.path("images")));
    for (const auto& c : cases)
        EXPECT_NE(log.find(std::string(c.name) + ": no logo"), std::string::npos) << c.name;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::ssize(cases));
    EXPECT_LT(log.size(), std::size_t(4096));
}

TEST_F(CatalogueUpdateTest, ControlFileHeldByAnotherWriterEndsTheUpdateWithTheOpenError)
{
    const std::string control = publish({{"Alpha", "u", logo("red")}});
    work.write("quelmor.ctl", control);
    writeServerSettings(1, 3, "");
    const HeldFile writer(work.path("quelmor.ctl"), ShareMode::Exclusive);
    ASSERT_TRUE(writer.isHeld());
    const Update run = update();
    ASSERT_TRUE(run.result.error);
    try {
        std::rethrow_exception(run.result.error);
    } catch (const OpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file quelmor.ctl");
    }
    EXPECT_FALSE(run.result.verified);
}

// The logo phase tells how far it is: a step for each station whose logo
// was missing as the stations were read, also when another station brought
// that logo meanwhile, or its transfer failed.
TEST_F(CatalogueUpdateTest, TheLogoPhaseReportsItsProgress)
{
    const std::string red = logo("red"), green = logo("green"), blue = logo("blue");
    const std::string control = "A\r\n" + digestTextOf(red) + " ua\r\nB\r\n" + digestTextOf(green) +
                                " ub\r\nC\r\n" + digestTextOf(red) + " uc\r\nD\r\n" +
                                digestTextOf(blue) + " ud\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    server.put("/logos/" + digestTextOf(red) + ".jpg", red);
    // D's logo is not served: its step comes all the same.
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + digestTextOf(green) + ".jpg", green);
    writeServerSettings(1, 3, "");

    using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;
    const CatalogueLocations where = locations();
    UpdateRecord record;
    CatalogueUpdate updating(readDistributionSettings(where.settingsFile), where.controlFile,
                             logoCache(), record);
    EXPECT_TRUE(runUpdate(updating, record).verified);
    EXPECT_EQ(record.steps, (Steps{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));

    // With every logo present there is no logo phase to report.
    server.put("/logos/" + digestTextOf(blue) + ".jpg", blue);
    UpdateRecord again;
    CatalogueUpdate updatingAgain(readDistributionSettings(where.settingsFile), where.controlFile,
                                  logoCache(), again);
    runUpdate(updatingAgain, again);
    EXPECT_EQ(again.steps, (Steps{{0, 1}, {1, 1}}));
}

// An update destroyed while its logo transfers are under way, each in the
// middle of its body, is gone at once: every transfer is abandoned, no later
// one starts, and nothing is left in the cache, half received files included.
TEST_F(CatalogueUpdateTest, DestroyedDuringItsTransfersItLeavesNothingBehind)
{
    std::vector<ServedStation> stations;
    for (int i = 0; i < LogoFetches::kMaxWidth + 2; ++i)
        stations.push_back({"S" + std::to_string(i), "u", logo(std::to_string(i))});
    publish(stations);
    for (const auto& station : stations) {
        CatalogueServer::Response stalled;
        stalled.raw = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(station.logo.size()) +
                      "\r\n\r\n" + station.logo.substr(0, 4);
        stalled.keepOpen = true;
        server.put("/logos/" + digestTextOf(station.logo) + ".jpg", stalled);
    }
    writeServerSettings(1, 3, "");

    const CatalogueLocations where = locations();
    UpdateRecord record;
    auto updating = std::make_unique<CatalogueUpdate>(readDistributionSettings(where.settingsFile),
                                                      where.controlFile, logoCache(), record);
    updating->start();
    const auto filesInCache = [&] {
        const std::filesystem::path images = program.path("images");
        if (!std::filesystem::is_directory(images))
            return std::ptrdiff_t(0);
        return std::distance(std::filesystem::directory_iterator(images),
                             std::filesystem::directory_iterator());
    };
    ASSERT_TRUE(runEventsUntil([&] { return filesInCache() == LogoFetches::kMaxWidth; }, 10s));
    const std::size_t asked = server.requests().size();
    EXPECT_EQ(asked, std::size_t(2 + LogoFetches::kMaxWidth));
    updating.reset();
    runEventsFor(200ms);
    EXPECT_FALSE(record.result);
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(filesInCache(), 0);
}

// The logos come over several connections at once and arrive in any order,
// yet the stations' steps are told as one transfer after another would tell
// them: each station's "Processing", then "Fetching" where its logo is
// missing and is not another station's that arrived, and a step of progress
// for each station whose logo was missing. A logo many stations share is
// fetched once, and every request carries the same bytes as ever.
TEST_F(CatalogueUpdateTest, ParallelLogosKeepTheStationsOrder)
{
    struct Entry
    {
        std::string name;
        std::string logo;
        bool present = false; // in the cache before the start
        bool served = true;   // else answered with 404
    };
    std::vector<Entry> entries;
    for (int i = 0; i < 16; ++i)
        entries.push_back({"S" + std::to_string(i), logo(std::to_string(i))});
    entries[2].present = true;
    entries[5].served = false;
    entries.push_back({"Shares S1", entries[1].logo});
    entries.push_back({"Shares S5", entries[5].logo, false, false});
    entries.push_back({"Shares S15", entries[15].logo});
    entries.push_back({"Shares S2", entries[2].logo, true});

    std::string control;
    std::filesystem::create_directories(program.path("images"));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const std::string digest = digestTextOf(entry.logo);
        control += entry.name + "\r\n" + digest + " u\r\n";
        if (entry.present)
            program.write("images/" + digest + ".jpg", entry.logo);
        CatalogueServer::Response response{200, "OK", entry.logo};
        if (!entry.served)
            response = {404, "Not Found", "no such logo"};
        // The earlier stations' logos come last.
        response.delay = std::chrono::milliseconds(5 * (16 - int(i % 16)));
        server.put("/logos/" + digest + ".jpg", response);
    }
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    writeServerSettings(1, 3, "");

    std::vector<std::string> statuses = {"Checking for updates", "Fetching updates"};
    std::set<std::string> asked;
    std::int64_t missing = 0;
    for (const Entry& entry : entries) {
        statuses.push_back("Processing " + entry.name);
        if (entry.present)
            continue;
        ++missing;
        const bool first = asked.insert(digestTextOf(entry.logo)).second;
        if (first || !entry.served)
            statuses.push_back("Fetching " + entry.name);
    }

    const CatalogueLocations where = locations();
    UpdateRecord record;
    CatalogueUpdate updating(readDistributionSettings(where.settingsFile), where.controlFile,
                             logoCache(), record);
    const UpdateResult result = runUpdate(updating, record);

    ASSERT_TRUE(result.verified);
    EXPECT_EQ(record.statuses, statuses);
    using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;
    Steps steps;
    for (std::int64_t done = 0; done <= missing; ++done)
        steps.emplace_back(done, missing);
    EXPECT_EQ(record.steps, steps);
    // (The width itself is counted where every transfer stalls, above: here
    // the server may see a connection's close after the next one's request.)
    EXPECT_GT(server.mostAtOnce(), 1);

    const std::vector<std::string>& paths = server.requests();
    ASSERT_EQ(paths.size(), 2 + asked.size());
    EXPECT_EQ(std::set<std::string>(paths.begin() + 2, paths.end()).size(), asked.size());
    const std::string port = server.url("").substr(std::string("http://127.0.0.1:").size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(server.requestBytes()[i],
                  "GET " + paths[i] +
                      " HTTP/1.0\r\n"
                      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                      "User-Agent: Mozilla/4.0 (compatible; ICS)\r\n"
                      "Host: 127.0.0.1:" +
                      port + "\r\n\r\n");
    for (const Entry& entry : entries)
        EXPECT_EQ(std::filesystem::exists(logoPath(digestTextOf(entry.logo))), entry.served)
            << entry.name;
}

namespace {

struct Crowded
{
    const char* name;
    CatalogueServer::Crowding crowding;
};

} // namespace

// A server that serves one connection at a time and closes, or answers 503 to,
// every other that comes meanwhile: each logo so turned away narrows the
// transfers by one, down to one, and is fetched once more on its own. Every
// logo arrives, and no failure is told.
TEST_F(CatalogueUpdateTest, AServerThatTakesOneConnectionAtATimeGetsEveryLogoAllTheSame)
{
    for (const Crowded& c : {Crowded{"closes", CatalogueServer::Crowding::Close},
                             Crowded{"answers 503", CatalogueServer::Crowding::Unavailable}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(program.path("images"));
        CatalogueServer crowded;
        std::vector<ServedStation> stations;
        std::string control;
        for (int i = 0; i < 12; ++i) {
            const std::string bytes = logo(c.name + std::to_string(i));
            const std::string digest = digestTextOf(bytes);
            CatalogueServer::Response response{200, "OK", bytes};
            // Long enough for the other connections to find the server busy.
            response.delay = 30ms;
            crowded.put("/logos/" + digest + ".jpg", response);
            control += "S" + std::to_string(i) + "\r\n" + digest + " u\r\n";
        }
        crowded.put("/quelmor.ctl", control);
        crowded.put("/quelmor.dig", digestTextOf(control));
        crowded.setCrowding(c.crowding);
        writeSettings(crowded.url("/quelmor.ctl") + "\r\n" + crowded.url("/quelmor.dig") + "\r\n" +
                      crowded.url("/logos/") + "\r\n1\r\n3\r\n\r\n");

        const Update run = update();

        ASSERT_TRUE(run.result.verified);
        EXPECT_TRUE(run.failures.empty()) << ::testing::PrintToString(run.failures);
        for (const auto& station : run.result.stations)
            EXPECT_TRUE(std::filesystem::exists(logoPath(station.logoDigest))) << station.name;
        // Nothing of the transfers turned away is left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.path("images")),
                                std::filesystem::directory_iterator()),
                  12);
        EXPECT_EQ(crowded.mostAtOnce(), 1);
        EXPECT_GE(crowded.turnedAway(), 1);
        // Each turned away narrows the transfers, and at one none is.
        EXPECT_LE(crowded.turnedAway(), LogoFetches::kMaxWidth - 1);
        EXPECT_EQ(crowded.requests().size(), 2 + 12 + std::size_t(crowded.turnedAway()));
    }
}

namespace {

struct ControlCase
{
    std::string text;
    std::vector<std::string> names;
};

} // namespace

TEST_F(CatalogueUpdateTest, ControlFileEntriesAreLinePairs)
{
    using namespace std::string_literals;
    const std::vector<ControlCase> cases = {
        {"A\r\nD1 U1\r\nB\r\nD2 U2\r\n", {"A", "B"}},
        {"A\nD1 U1\nB\nD2 U2", {"A", "B"}},
        {"A\rD1 U1\rB\rD2 U2\r", {"A", "B"}},
        {"A\r\nD1 U1\r\nB\r\nD2 U2\r\n\r\n", {"A", "B"}},
        {"A\r\nD1 U1\r\n\r\nB\r\nD2 U2\r\n", {"A"}}, // a stray line shifts the pairs
        {"A\r\n", {}},
        {"", {}},
        {"A\r\nD1 U1\r\nB\r\nD2\0 U2\r\nC\r\nD3 U3\r\n"s, {"A"}}, // lines end at NUL
        {"A\r\nD1\r\nB\r\nD2 U2\r\n", {"B"}},                     // one field: skipped
        {"\r\nD1 U1\r\nA\r\nD1 U1\r\nA\r\nD2 \"\"\r\n", {"", "A", "A"}},
    };
    writeServerSettings(1, 3, "");
    for (const auto& c : cases) {
        work.write("quelmor.ctl", c.text);
        server.put("/quelmor.dig", digestTextOf(c.text));
        const Update run = update();
        EXPECT_TRUE(run.result.verified);
        EXPECT_EQ(namesOf(run.result.stations), c.names) << "control file [" << c.text << "]";
    }
}

// Each step that fails is told with its address and what went wrong, so that
// a failed start says which of its many possible failures it was.
TEST_F(CatalogueUpdateTest, AFailedStepIsToldWithItsAddressAndWhatWentWrong)
{
    const std::string control = publish({{"Alpha", "http://a/stream", logo("red")}});
    const std::string digest = digestTextOf(control);
    const std::string other = "Beta\r\n" + digestTextOf("x") + " u\r\n";
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        std::string controlFile; // relative to the working folder
        std::string expected;
    };
    const std::string unreachable = "http://127.0.0.1:1/";
    const std::vector<Case> cases = {
        {"refused",
         [&] {
             writeSettings(unreachable + "quelmor.ctl\n" + unreachable + "quelmor.dig\n" +
                           unreachable + "logos/\n1\n3\n\n");
         },
         "quelmor.ctl", unreachable + "quelmor.dig: connection refused"},
        {"no such host",
         [&] {
             writeSettings("http://quelmor-test.invalid/quelmor.ctl\n"
                           "http://quelmor-test.invalid/quelmor.dig\nhttp://quelmor-test.invalid/"
                           "\n1\n3\n\n");
         },
         "quelmor.ctl", "http://quelmor-test.invalid/quelmor.dig: host not found"},
        {"status",
         [&] {
             server.put("/quelmor.dig", CatalogueServer::Response{404, "Not Found", "gone"});
         },
         "quelmor.ctl", server.url("/quelmor.dig") + ": HTTP 404 Not Found"},
        {"silent server",
         [&] {
             server.put("/quelmor.dig", CatalogueServer::Response{200, "OK", "", "", true});
             limits = TimeLimits{std::chrono::seconds(5), std::chrono::milliseconds(500)};
         },
         "quelmor.ctl", server.url("/quelmor.dig") + ": no answer for 0.5 s"},
        {"mismatch", [&] { server.put("/quelmor.ctl", other); }, "quelmor.ctl",
         server.url("/quelmor.ctl") + ": the digest text did not match: server " + digest +
             ", local " + digestTextOf(other)},
        {"too large",
         [&] {
             server.put("/quelmor.ctl",
                        CatalogueServer::Response{200,
                                                  "OK",
                                                  "",
                                                  {},
                                                  false,
                                                  std::string("HTTP/1.0 200 OK\r\n\r\n"),
                                                  false,
                                                  std::string(64 * 1024, 'x')});
         },
         "quelmor.ctl", server.url("/quelmor.ctl") + ": larger than the limit of 64 MiB"},
        {"unwritable folder", [] {}, "missing/quelmor.ctl",
         server.url("/quelmor.ctl") + ": cannot write in " + work.path("missing") +
             ": no such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(work.path("quelmor.ctl"));
        publish({{"Alpha", "http://a/stream", logo("red")}});
        writeServerSettings(1, 3, "");
        limits.reset();
        c.arrange();

        const Update run = update(work.path(c.controlFile));

        EXPECT_FALSE(run.result.verified);
        EXPECT_NE(std::find(run.failures.begin(), run.failures.end(), c.expected),
                  run.failures.end())
            << ::testing::PrintToString(run.failures);
    }
}

// A digest response without end is read only as far as its digest text.
TEST_F(CatalogueUpdateTest, ADigestResponseWithoutEndIsCutShort)
{
    const std::string control = publish({{"Alpha", "http://a/stream", logo("red")}});
    server.put(
        "/quelmor.dig",
        CatalogueServer::Response{
            200, "OK", digestTextOf(control), {}, false, {}, false, std::string(4096, '\n')});
    writeServerSettings(1, 3, "");

    const Update run = update();

    EXPECT_TRUE(run.result.verified);
    EXPECT_TRUE(run.failures.empty()) << ::testing::PrintToString(run.failures);
}

// 401 and 407 are no failures: their body is the one fetched, and a logo so
// answered with the right bytes is stored.
TEST_F(CatalogueUpdateTest, ALogoSentWithAnAuthenticationStatusIsStoredWhenItsBytesMatch)
{
    for (const auto& [status, reason] : std::vector<std::pair<int, std::string>>{
             {401, "Unauthorized"}, {407, "Proxy Authentication Required"}}) {
        SCOPED_TRACE(status);
        const std::string bytes = logo(std::to_string(status));
        const std::string digest = digestTextOf(bytes);
        const std::string control = "Alpha\r\n" + digest + " u\r\n";
        server.put("/quelmor.ctl", control);
        server.put("/quelmor.dig", digestTextOf(control));
        server.put(
            "/logos/" + digest + ".jpg",
            CatalogueServer::Response{status, reason, bytes,
                                      "Content-Length: " + std::to_string(bytes.size()) + "\r\n"});
        writeServerSettings(1, 3, "");

        const Update run = update();

        EXPECT_TRUE(run.result.verified);
        EXPECT_EQ(readFile(logoPath(digest)), bytes);
    }
}

// A cache that cannot be written is told once, not for every logo.
TEST_F(CatalogueUpdateTest, ALogoCacheThatCannotBeWrittenIsToldOnce)
{
    publish(
        {{"Alpha", "a", logo("red")}, {"Beta", "b", logo("green")}, {"Gamma", "c", logo("blue")}});
    writeServerSettings(1, 3, "");
    // A file where the cache's folder should be.
    std::filesystem::remove_all(program.path("images"));
    program.write("images", "not a folder");

    const Update run = update();

    EXPECT_TRUE(run.result.verified);
    ASSERT_EQ(run.failures.size(), 1u) << ::testing::PrintToString(run.failures);
    EXPECT_NE(run.failures[0].find("cannot write in " + program.path("images")), std::string::npos)
        << run.failures[0];
}

// A logo the cache cannot take is held in memory for this start, so that the
// grid shows it all the same; the next start fetches it again.
TEST_F(CatalogueUpdateTest, LogosTheCacheCannotTakeAreHeldForThisStart)
{
    publish({{"Alpha", "a", logo("red")}, {"Beta", "b", logo("green")}});
    writeServerSettings(1, 3, "");
    std::filesystem::remove_all(program.path("images"));
    program.write("images", "not a folder");
    const std::string alpha = digestTextOf(logo("red")), beta = digestTextOf(logo("green"));

    const Update run = update();

    ASSERT_TRUE(run.result.heldLogos);
    for (const auto& [digest, bytes] :
         {std::pair{alpha, logo("red")}, std::pair{beta, logo("green")}}) {
        const std::string* held = run.result.heldLogos->find(digest);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(*held, bytes);
    }
    EXPECT_EQ(run.result.heldLogos->room(),
              HeldLogos::kMaxTotal - logo("red").size() - logo("green").size());
    EXPECT_EQ(readFile(program.path("images")), "not a folder");

    const auto before = server.requests().size();
    update();
    EXPECT_EQ(requestsSince(before),
              (std::vector<std::string>{"/quelmor.dig", "/logos/" + alpha + ".jpg",
                                        "/logos/" + beta + ".jpg"}));
}

namespace {

struct SharedFailure
{
    const char* name;
    CatalogueServer::Response response;
    int sharing; // stations that share the failing logo
};

} // namespace

// A logo whose transfer failed is not asked for again in the same start,
// however many stations share it: each of them still shows its steps, and the
// progress still counts to its end. The next start asks for it again, once.
TEST_F(CatalogueUpdateTest, ALogoThatFailedIsFetchedOnceAStartHoweverManyShareIt)
{
    CatalogueServer::Response silent;
    silent.hold = true;
    const SharedFailure cases[] = {
        {"not found", {404, "Not Found", "no such logo"}, 300},
        {"no answer", silent, 4},
    };
    const std::string good = logo("green");
    const std::string failing = digestTextOf(logo("red"));
    const std::string failingPath = "/logos/" + failing + ".jpg";
    for (const SharedFailure& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(program.path("images"));
        // The failing logo's stations, with one whose logo arrives among them.
        std::string control;
        std::vector<std::string> statuses = {"Checking for updates", "Fetching updates"};
        for (int i = 0; i < c.sharing + 1; ++i) {
            const std::string name = "S" + std::to_string(i);
            control += name + "\r\n" + (i == 1 ? digestTextOf(good) : failing) + " u\r\n";
            statuses.push_back("Processing " + name);
            statuses.push_back("Fetching " + name);
        }
        server.put("/quelmor.ctl", control);
        server.put("/quelmor.dig", digestTextOf(control));
        server.put("/logos/" + digestTextOf(good) + ".jpg", good);
        server.put(failingPath, c.response);
        writeServerSettings(1, 3, "");
        limits = TimeLimits{std::chrono::seconds(5), std::chrono::milliseconds(500)};
        const auto before = server.requests().size();

        const CatalogueLocations where = locations();
        UpdateRecord record;
        CatalogueUpdate updating(readDistributionSettings(where.settingsFile), where.controlFile,
                                 logoCache(), record);
        updating.setTimeLimits(*limits);
        const UpdateResult result = runUpdate(updating, record);

        EXPECT_EQ(result.stations.size(), std::size_t(c.sharing + 1));
        EXPECT_EQ(requestsSince(before),
                  (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl", failingPath,
                                            "/logos/" + digestTextOf(good) + ".jpg"}));
        EXPECT_EQ(record.statuses, statuses);
        ASSERT_FALSE(record.steps.empty());
        EXPECT_EQ(record.steps.back(),
                  (std::pair<std::int64_t, std::int64_t>(c.sharing + 1, c.sharing + 1)));
        EXPECT_EQ(readFile(logoPath(digestTextOf(good))), good);

        const auto again = server.requests().size();
        update();
        EXPECT_EQ(requestsSince(again), (std::vector<std::string>{"/quelmor.dig", failingPath}));
    }
}

// At its start the update removes what a run of its own that was killed left
// half received: in the control file's folder, which may be the user's home,
// the control file's, and in the logo folder a logo's. Every other hidden file
// stays, however much it looks alike.
TEST_F(CatalogueUpdateTest, OnlyItsOwnAbandonedFilesAreRemoved)
{
    publish({{"Alpha", "a", logo("red")}});
    writeServerSettings(1, 3, "");
    std::filesystem::create_directories(program.path("images"));
    const std::string digest = digestTextOf("some logo");
    std::string upper = digest;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case
    {
        std::string name;
        bool inLogoFolder;
        bool removed;
        // Differs from another case's name only in letter case: on a file
        // system blind to case (Windows'), the two are one file.
        bool caseVariant = false;
    };
    const std::vector<Case> cases = {
        {".quelmor.ctl.0123abcd.part", false, true},
        {"." + digest + ".jpg.0123abcd.part", true, true},
        {".notes.0123abcd.part", false, false},
        {".notes.0123abcd.part", true, false},
        {".distribute.url.0123abcd.part", false, false},
        {"." + digest + ".jpg.0123abcd.part", false, false}, // a logo's, in the working folder
        {".quelmor.ctl.0123abcd.part", true, false},         // the control file's, among logos
        {".quelmor.ctl.0123ABCD.part", false, false, true},  // upper-case salt
        {"." + digest + ".jpg.0123ABCD.part", true, false, true},
        {"." + upper + ".jpg.0123abcd.part", true, false, true},      // upper-case digest text
        {"." + digest.substr(1) + ".jpg.0123abcd.part", true, false}, // 31 digits
        {"." + digest + "0.jpg.0123abcd.part", true, false},          // 33 digits
        {"." + digest + ".png.0123abcd.part", true, false},
        {"." + digest + ".jpeg.0123abcd.part", true, false},
        {"." + digest + ".jpg.0123abc.part", true, false},
        {"." + digest + ".jpg.0123abcd.partial", true, false},
        {".quelmor.ctl.bak.0123abcd.part", false, false},
        {".old.quelmor.ctl.0123abcd.part", false, false},
        {".quelmor.ctl.0123abcd.part.0123abcd", false, false},
    };
    const bool caseBlind = namesIgnoreCase(work.path());
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        const TempDir& folder = c.inLogoFolder ? program : work;
        paths.push_back(c.caseVariant && caseBlind
                            ? std::string()
                            : folder.write((c.inLogoFolder ? "images/" : "") + c.name, "x"));
    }

    const Update run = update();

    ASSERT_TRUE(run.result.verified);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (paths[i].empty())
            continue;
        EXPECT_NE(std::filesystem::exists(paths[i]), cases[i].removed)
            << (cases[i].inLogoFolder ? "logo folder: " : "working folder: ") << cases[i].name;
    }
}

// Windows names its own folders with backslashes (%APPDATA%\Quelmor): the
// control file's leftovers go whichever slash parts the folders of its path.
TEST_F(CatalogueUpdateTest, TheControlFilesLeftoversGoWhenBackslashesNameItsFolder)
{
    if (!isAbsolutePath("C:\\Quelmor"))
        GTEST_SKIP() << "a backslash parts folders only on Windows";
    publish({{"Alpha", "a", logo("red")}});
    writeServerSettings(1, 3, "");
    std::filesystem::create_directories(work.path("Quelmor"));
    const std::string leftover = work.write("Quelmor/.quelmor.ctl.0123abcd.part", "x");
    std::string folder = work.path("Quelmor");
    std::ranges::replace(folder, '/', '\\');

    const Update run = update(folder + "\\quelmor.ctl");

    ASSERT_TRUE(run.result.verified);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}
