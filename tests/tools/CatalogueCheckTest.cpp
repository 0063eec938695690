// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-publish --check on a published catalogue, in its folder and as a web
// server on 127.0.0.1 serves it to launchers.
#include "catalogue/LogoCache.h"
#include "digest/Md5.h"
#include "support/CatalogueServer.h"
#include "tools/PublishFixture.h"

#include <functional>

using namespace quelmor;

namespace {

class CatalogueCheckTest : public PublishFixture
{
protected:
    void SetUp() override
    {
        dir.write("red.jpg", red);
        dir.write("blue.jpg", blue);
        dir.write("stations.txt", "Red\thttp://r\tred.jpg\nBlue\thttp://b\tblue.jpg\n"
                                  "Red again\thttp://r2\tred.jpg\n");
        ASSERT_EQ(run({"stations.txt", "site"}).exitCode, 0);
    }

    const std::string redLogo = "images/" + digestTextOf(red) + ".jpg";
    const std::string blueLogo = "images/" + digestTextOf(blue) + ".jpg";
};

} // namespace

TEST_F(CatalogueCheckTest, ACatalogueAsPublishedHasNoProblems)
{
    CatalogueServer server;
    server.putFolder(dir.path("site"));

    const auto folder = run({"--check", "site"});
    const auto served = run({"--check", server.url("/")});
    // The folder's URL as --base-url takes it, without its final slash.
    const auto withoutSlash = run({"--check", server.url("")});
    const auto quiet = run({"--check", "-q", server.url("/")});

    EXPECT_EQ(folder.exitCode, 0);
    EXPECT_EQ(folder.out, "site: 3 stations, 2 logos, no problems\n");
    EXPECT_EQ(served.exitCode, 0) << served.err;
    EXPECT_EQ(served.out, server.url("/") + ": 3 stations, 2 logos, no problems\n");
    EXPECT_EQ(withoutSlash.out, served.out);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    // A launcher's requests: the digest text, the control file, each logo once.
    ASSERT_GE(server.requests().size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(server.requests().begin(), server.requests().begin() + 4),
        (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl", "/" + redLogo, "/" + blueLogo}));
}

// Each damage is found in the folder and on the server alike, one line each,
// named by the file's path or URL, then the summary.
TEST_F(CatalogueCheckTest, EachProblemIsALineOfItsOwn)
{
    const std::string staleControl = "Red\r\n" + digestTextOf(red) + " http://r\r\n";
    const std::string published = readFile(dir.path("site/quelmor.ctl"));
    const struct
    {
        const char* name;
        std::function<void(const std::string& folder)> damage;
        // "FILE: text" lines, the file relative to the catalogue folder; where
        // the folder and the server differ, the server's text follows a '|'.
        std::vector<std::string> problems;
        std::string counts; // the summary's stations and logos
    } cases[] = {
        {"a missing logo",
         [&](const std::string& folder) { std::filesystem::remove(folder + "/" + blueLogo); },
         {blueLogo + ": cannot be read: No such file or directory (the logo of 'Blue')|" +
          blueLogo + ": cannot be fetched: HTTP 404 Not Found (the logo of 'Blue')"},
         "3 stations, 2 logos, "},
        {"a logo whose bytes do not match its name",
         [&](const std::string& folder) { writeFile(folder + "/" + blueLogo, red); },
         {blueLogo + ": its bytes' digest text is '" + digestTextOf(red) +
          "', not its name, so launchers will not show the logo of 'Blue'"},
         "3 stations, 2 logos, "},
        {"a logo larger than launchers take",
         [&](const std::string& folder) {
             std::filesystem::resize_file(folder + "/" + redLogo, LogoCache::kMaxLogoSize + 1);
         },
         {redLogo + ": is larger than 16777216 bytes, the most launchers take for a logo (the "
                    "logo of 'Red')"},
         "3 stations, 2 logos, "},
        {"a stale digest text",
         [&](const std::string& folder) { writeFile(folder + "/quelmor.ctl", staleControl); },
         {"quelmor.dig: its digest text '" + digestTextOf(published) +
          "' is not the control file's ('" + digestTextOf(staleControl) +
          "'), so launchers will not take the control file"},
         "1 station, 1 logo, "},
        {"a cut digest text",
         [&](const std::string& folder) {
             writeFile(folder + "/quelmor.dig", digestTextOf(published).substr(0, 31));
         },
         {"quelmor.dig: holds 31 bytes, while launchers take its first 32 characters as the "
          "control file's digest text"},
         "3 stations, 2 logos, "},
        {"no control file",
         [&](const std::string& folder) { std::filesystem::remove(folder + "/quelmor.ctl"); },
         {"quelmor.ctl: cannot be read: No such file or directory|"
          "quelmor.ctl: cannot be fetched: HTTP 404 Not Found"},
         ""},
        {"a stale digest text and a missing logo",
         [&](const std::string& folder) {
             std::filesystem::remove(folder + "/" + redLogo);
             writeFile(folder + "/quelmor.ctl", staleControl);
         },
         {"quelmor.dig: its digest text '" + digestTextOf(published) +
              "' is not the control file's ('" + digestTextOf(staleControl) +
              "'), so launchers will not take the control file",
          redLogo + ": cannot be read: No such file or directory (the logo of 'Red')|" + redLogo +
              ": cannot be fetched: HTTP 404 Not Found (the logo of 'Red')"},
         "1 station, 1 logo, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir.path("case");
        std::filesystem::remove_all(folder);
        std::filesystem::copy(dir.path("site"), folder, std::filesystem::copy_options::recursive);
        c.damage(folder);
        CatalogueServer server;
        server.putFolder(folder);

        const auto inFolder = run({"--check", "case"});
        const auto served = run({"--check", server.url("/")});

        std::string folderLines, servedLines;
        for (const std::string& problem : c.problems) {
            const auto bar = problem.find('|');
            folderLines += "case/" + problem.substr(0, bar) + "\n";
            servedLines +=
                server.url("/") + problem.substr(bar == std::string::npos ? 0 : bar + 1) + "\n";
        }
        const std::string problems = std::to_string(c.problems.size()) +
                                     (c.problems.size() == 1 ? " problem\n" : " problems\n");
        EXPECT_EQ(inFolder.exitCode, 1);
        EXPECT_EQ(inFolder.out, folderLines + "case: " + c.counts + problems);
        EXPECT_EQ(served.exitCode, 1);
        EXPECT_EQ(served.out, servedLines + server.url("/") + ": " + c.counts + problems);
    }
}

// A catalogue made by other means may name streams launchers never play: each
// such station is a problem of its own, whether or not its logo was seen
// before, while a station without a stream is none.
TEST_F(CatalogueCheckTest, EachStationWithAStreamLaunchersDoNotPlayIsAProblem)
{
    const struct
    {
        std::string url;
        bool played;
    } cases[] = {
        {"http://radio.example/a", true}, {"HTTPS://radio.example/a", true},
        {"rtsp://cam.example/s", true},   {"rtmps://live.example/app", true},
        {"mmsh://radio.example/a", true}, {"\"\"", true},
        {"file:///etc/passwd", false},    {"av://lavfi:sine", false},
        {"music/a.mp3", false},           {"-", false},
        {"ftp://radio.example/a", false}, {"http:secret.wav", false},
        {"http:/local.wav", false},       {"http:///x.wav", false},
    };
    std::string control, problems;
    std::size_t bad = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "Station " + std::to_string(i);
        control += name + "\r\n" + digestTextOf(i % 2 ? blue : red) + " " + cases[i].url + "\r\n";
        if (!cases[i].played) {
            problems += "case/quelmor.ctl: the stream URL '" + cases[i].url + "' of '" + name +
                        "' is not a network address (http, https, rtsp, rtsps, rtmp, rtmps, mms "
                        "or mmsh, then // and a host), and launchers play no other\n";
            ++bad;
        }
    }
    std::filesystem::copy(dir.path("site"), dir.path("case"),
                          std::filesystem::copy_options::recursive);
    writeFile(dir.path("case/quelmor.ctl"), control);
    writeFile(dir.path("case/quelmor.dig"), digestTextOf(control) + "\r\n");
    CatalogueServer server;
    server.putFolder(dir.path("case"));

    const auto inFolder = run({"--check", "case"});
    const auto served = run({"--check", server.url("/")});

    const std::string counts = std::to_string(std::size(cases)) + " stations, 2 logos, " +
                               std::to_string(bad) + " problems\n";
    EXPECT_EQ(inFolder.exitCode, 1);
    EXPECT_EQ(inFolder.out, problems + "case: " + counts);
    EXPECT_EQ(served.exitCode, 1);
    std::string servedProblems = problems;
    for (std::size_t at = 0; (at = servedProblems.find("case/", at)) != std::string::npos;)
        servedProblems.replace(at, 5, server.url("/"));
    EXPECT_EQ(served.out, servedProblems + server.url("/") + ": " + counts);
}

// A catalogue made by other means may hold names and addresses longer than
// quelmor-publish publishes: each is a problem, and the station is named by
// its name's start, cut at a character, as is every text shown from it.
TEST_F(CatalogueCheckTest, NamesAndUrlsPastTheirLimitsAreProblemsNamedByTheirStart)
{
    // An odd byte first, so that 100 bytes end inside a two-byte character.
    std::string accented = "x";
    while (accented.size() <= 5000)
        accented += "\xc3\xa9";
    std::string shownAccented = "x";
    for (int i = 0; i < 49; ++i)
        shownAccented += "\xc3\xa9";
    shownAccented += "...";
    const std::string longUrl = "http://radio.example/" + std::string(9000, 'u');
    const std::string shownUrl = longUrl.substr(0, 100) + "...";
    const std::string longLogo(4'000'000, 'a');
    const std::string atLimit(4096, 'n');
    const std::string control = accented + "\r\n" + digestTextOf(red) + " http://r\r\n" +
                                "Long URL\r\n" + digestTextOf(red) + " " + longUrl + "\r\n" +
                                "Long logo\r\n" + longLogo + " http://l\r\n" + atLimit + "\r\n" +
                                digestTextOf(red) + " http://r\r\n";
    std::filesystem::copy(dir.path("site"), dir.path("case"),
                          std::filesystem::copy_options::recursive);
    writeFile(dir.path("case/quelmor.ctl"), control);
    writeFile(dir.path("case/quelmor.dig"), digestTextOf(control) + "\r\n");

    const auto checked = run({"--check", "case"});

    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_EQ(checked.out, "case/quelmor.ctl: the name '" + shownAccented + "' is " +
                               std::to_string(accented.size()) +
                               " bytes long, longer than the 4096 bytes it may be\n"
                               "case/quelmor.ctl: the stream URL '" +
                               shownUrl +
                               "' of 'Long URL' is 9021 bytes long, longer than the 8192 bytes it "
                               "may be\n"
                               "case/quelmor.ctl: the logo of 'Long logo' is named '" +
                               longLogo.substr(0, 100) +
                               "...', which is no digest text, so launchers never show it\n"
                               "case: 4 stations, 2 logos, 3 problems\n");
}

// A station's name and a server's reason reach the publisher's terminal: their
// control characters are shown escaped, so a hostile catalogue can neither
// retitle the terminal nor clear it.
TEST_F(CatalogueCheckTest, ControlCharactersFromTheServerAreShownEscaped)
{
    const std::string control =
        "\x1b]0;owned\x07\x1b[2JEvil\r\n" + digestTextOf(red) + " http://e\r\n";
    CatalogueServer server;
    server.put("/quelmor.dig", digestTextOf(control) + "\r\n");
    server.put("/quelmor.ctl", control);
    // A reason may hold bytes above 0x7E, a C1 control among them.
    server.put("/" + redLogo, CatalogueServer::Response{410, "Gone\xc2\x9b"
                                                             "2J"});

    const auto served = run({"--check", server.url("/")});

    EXPECT_EQ(served.exitCode, 1);
    EXPECT_EQ(served.out, server.url("/") + redLogo +
                              ": cannot be fetched: HTTP 410 Gone\\xc2\\x9b2J (the logo of "
                              "'\\x1b]0;owned\\x07\\x1b[2JEvil')\n" +
                              server.url("/") + ": 1 station, 1 logo, 1 problem\n");
    EXPECT_EQ(served.out.find('\x1b'), std::string::npos);
}

// Launchers take only the digest file's first 32 characters: a served digest
// file that never ends is read no further than a few KiB, and the check goes
// on as usual.
TEST_F(CatalogueCheckTest, ADigestResponseWithoutEndIsCutShort)
{
    CatalogueServer server;
    server.putFolder(dir.path("site"));
    CatalogueServer::Response endless;
    endless.raw = "HTTP/1.0 200 OK\r\n\r\n" + readFile(dir.path("site/quelmor.dig"));
    endless.endless = std::string(1024, ' ');
    server.put("/quelmor.dig", endless);

    const auto served = run({"--check", server.url("/")});

    EXPECT_FALSE(served.crashed);
    EXPECT_EQ(served.exitCode, 0) << served.err;
    EXPECT_EQ(served.out, server.url("/") + ": 3 stations, 2 logos, no problems\n");
    // What the server could queue before the tool stopped reading, no more.
    EXPECT_LT(server.endlessBytesSent(), 16 * 1024 * 1024);
}
