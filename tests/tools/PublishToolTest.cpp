// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-publish run as a publisher runs it, its output read back with the
// launcher's own readers.
#include "catalogue/ControlFile.h"
#include "catalogue/LogoCache.h"
#include "core/Lines.h"
#include "digest/FileCheck.h"
#include "digest/Md5.h"
#include "tools/PublishFixture.h"

#include <QImage>
#include <sys/resource.h>
#include <sys/stat.h>

// Found by argument-dependent lookup, so it lives beside the station.
namespace quelmor {

// GoogleTest calls this for each station in a failed comparison. Name and URL go through
// PrintToString, which quotes and escapes them, so a stray control byte or a trailing space can be
// seen in the output. The fields come in the order of the initialisers in the tests: name, digest,
// URL.
void PrintTo(const Station& entry, std::ostream* out)
{
    *out << "{" << testing::PrintToString(entry.name) << ", " << entry.logoDigest << ", "
         << testing::PrintToString(entry.streamUrl) << "}";
}

} // namespace quelmor

using namespace quelmor;

namespace {

// Expected stations are compared with what readControlFile makes of the published text, not with
// the text itself, so the tests that use this do not fix how the control file lays out a station.
std::vector<Station> readBack(const std::string& controlFile)
{
    return readControlFile(controlFile);
}

// GoogleTest builds a new fixture object for each test, so no folder or picture made through a
// member carries over from one test to the next. The pictures made here serve the tests that cut a
// JPEG short.
class PublishToolTest : public PublishFixture
{
protected:
    // A picture whose every block differs, so that its data is most of the file.
    static std::string detailedPicture(int height)
    {
        // The width is the 192 pixels a launcher shows. The height is left to the caller: 64 is
        // just what a cell shows, while 1024 puts most of the picture below it.
        QImage picture(192, height, QImage::Format_RGB32);
        // Each channel follows its own formula and is kept within 0 to 255 by the remainder. The
        // pixel at x 10, y 3 gets red 70 + 39 = 109, green 100 + 3 = 103 and blue 10 ^ 3 = 9. Flat
        // areas would compress to almost nothing, and cutting such a file in half might hit its
        // headers instead of its picture data.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y,
                                 qRgb((x * 7 + y * 13) % 256, (x * x + y) % 256, (x ^ y) % 256));
        return jpegsamples::encode(picture);
    }

    const std::string detailed = detailedPicture(64);
};

} // namespace

// Takes one list of stations as both the input and the expected result: it is written out as a
// stations file, published, and read back. The checks then go outward, from the stations to the
// line ends, the digest and the whole output folder.
TEST_F(PublishToolTest, LauncherReadsBackEveryNameAndUrlExactly)
{
    // The stations file sits in a folder of its own and names its logos
    // relative to it, while the tool runs from elsewhere.
    std::filesystem::create_directories(dir.path("src/logos"));
    dir.write("src/logos/red.jpg", red);
    dir.write("src/blue.jpg", blue);
    // Each entry holds something a writer or reader could spoil: outer spaces, quotes, an empty
    // name or URL, a '#' inside a name, control characters. The first and last share a URL, so
    // stations that look alike must not be merged. The control characters in the mms URL stand
    // inside it, because white space at either end of a URL is refused.
    const std::vector<Station> expected = {
        {"Radio One", digestTextOf(red), "http://example.org/one"},
        {"  spaces around  ", digestTextOf(blue), "http://example.org/a stream with spaces"},
        {"Café Ünïcode 日本", digestTextOf(red), "http://example.org/say \"hi\""},
        {"Quote last", digestTextOf(blue), "http://example.org/q\""},
        {"A scheme in capitals", digestTextOf(red), "RTSP://example.org/\""},
        {"No stream", digestTextOf(blue), ""},
        {"", digestTextOf(red), "http://example.org/no-name"},
        {"\"Quoted name\" # not a comment", digestTextOf(blue), "mms://x\x0by\x1fz"},
        {"Same again", digestTextOf(red), "http://example.org/one"},
    };
    // Entries with an even index get the red logo and those with an odd index the blue one. The
    // digests in the list above alternate in the same way, so a station added in the middle shifts
    // the logos of all those after it.
    const std::string logos[] = {"logos/red.jpg", "blue.jpg"};
    // The file opens with a UTF-8 byte order mark, a comment, an empty line and a line of spaces,
    // none of which may count as a station. The mark stands before the '#', so the comment is
    // recognised only once the mark has been dropped.
    std::string stations = "\xef\xbb\xbf# demo catalogue\n\n   \n";
    // The list is in the order name, digest, URL, but a line of the stations file is name, URL,
    // logo file. Line ends alternate between LF and CR LF, so both must be accepted within one
    // file.
    for (std::size_t i = 0; i < expected.size(); ++i)
        stations += expected[i].name + "\t" + expected[i].streamUrl + "\t" + logos[i % 2] +
                    (i % 2 ? "\r\n" : "\n");
    // The list has nine entries, so the last one has index 8 and ends in a single LF, which this
    // removes completely. With an even number of entries the last line would end in CR LF and a
    // carriage return would stay behind.
    stations.pop_back(); // the last line without its line end
    dir.write("src/stations.txt", stations);

    const auto result = run({"src/stations.txt", "out"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string control = out("quelmor.ctl");
    EXPECT_EQ(readBack(control), expected);
    // Each station takes two lines of the control file, so the nine stations give 18.
    EXPECT_EQ(splitLines(control).size(), 2 * expected.size());
    std::size_t lineFeeds = 0, crLfs = 0;
    // Counts the line feeds and, among them, those with a carriage return just before. The step
    // past each match keeps find from returning the same one again, and the test for at > 0 keeps
    // the look back inside the string. Equal counts below mean that no line ends in a bare LF.
    for (std::size_t at = 0; (at = control.find('\n', at)) != std::string::npos; ++at, ++lineFeeds)
        crLfs += at > 0 && control[at - 1] == '\r';
    EXPECT_EQ(lineFeeds, 2 * expected.size());
    EXPECT_EQ(crLfs, lineFeeds);
    EXPECT_TRUE(control.ends_with("\r\n"));

    EXPECT_EQ(out("quelmor.dig"), digestTextOf(control) + "\r\n");
    // The first 32 characters are the MD5 digest in hexadecimal; the rest of the file is its line
    // end, which must not be passed on as part of the digest.
    EXPECT_TRUE(readVerifiedFile(dir.path("out/quelmor.ctl"), out("quelmor.dig").substr(0, 32),
                                 kMaxControlFileSize));
    // Compares the whole folder, so a leftover temporary file or a settings file nobody asked for
    // would fail here. Nine stations share two pictures, and each picture is stored once under the
    // digest of its bytes.
    EXPECT_EQ(snapshot(dir.path("out")), (std::map<std::string, std::string>{
                                             {"images", "<folder>"},
                                             {"images/" + digestTextOf(red) + ".jpg", red},
                                             {"images/" + digestTextOf(blue) + ".jpg", blue},
                                             {"quelmor.ctl", control},
                                             {"quelmor.dig", digestTextOf(control) + "\r\n"},
                                         }));
}

// Rows of a long catalogue fill what a screen shows, and no more.
TEST_F(PublishToolTest, DefaultRowsStopAtWhatAScreenShows)
{
    dir.write("red.jpg", red);
    std::string stations;
    // With one column, 300 stations would need 300 rows, which is more than the 244 rows that the
    // option --rows accepts at most.
    for (int i = 0; i < 300; ++i)
        stations += "Station " + std::to_string(i) + "\thttp://s/\tred.jpg\n";
    dir.write("stations.txt", stations);
    const auto result = run({"stations.txt", "out", "--base-url", "http://h/"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The lines after the URLs are columns, rows and caption. Without options they are 1 column,
    // the capped 244 rows and the caption Quelmor.
    EXPECT_TRUE(out("distribute.url").ends_with("\r\n1\r\n244\r\nQuelmor\r\n"));
}

TEST_F(PublishToolTest, BaseUrlAddsTheLauncherSettingsFile)
{
    dir.write("red.jpg", red);
    std::string stations;
    // Five stations make the default rows easy to tell apart: one column needs 5 rows, and two
    // columns need 3, since 5 / 2 is rounded up so that the last station still has a cell.
    for (int i = 0; i < 5; ++i)
        stations +=
            "Station " + std::to_string(i) + "\thttp://s/" + std::to_string(i) + "\tred.jpg\n";
    dir.write("stations.txt", stations);
    // The cases mix the forms "--option value" and "--option=value", and base URLs with and
    // without a final slash. Rows given by hand are taken as they are, even where the stations
    // would not fill them: 3 columns by 7 rows stays so for five stations. An empty caption is
    // kept as an empty line and does not fall back to the default.
    const struct
    {
        std::vector<std::string> options;
        std::string lines; // after the three URLs
    } cases[] = {
        {{"--base-url", "http://host:8080/cat/"}, "1\r\n5\r\nQuelmor\r\n"},
        {{"--base-url=http://host:8080/cat", "--columns", "2"}, "2\r\n3\r\nQuelmor\r\n"},
        {{"--base-url", "http://host:8080/cat", "--columns", "84", "--rows", "244"},
         "84\r\n244\r\nQuelmor\r\n"},
        {{"--base-url", "http://host:8080/cat", "--columns=3", "--rows", "7", "--caption",
          "Ünïcode stations"},
         "3\r\n7\r\nÜnïcode stations\r\n"},
        {{"--caption=", "--base-url", "http://host:8080/cat"}, "1\r\n5\r\n\r\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"stations.txt", "out"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());

        // Every case publishes into the same folder, so the settings file must be rewritten even
        // when the stations have not changed.
        const auto result = run(arguments);

        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The same three URLs are expected in each case: exactly one slash joins the base URL to
        // the file names, whether or not the base URL ended in one.
        EXPECT_EQ(out("distribute.url"), "http://host:8080/cat/quelmor.ctl\r\n"
                                         "http://host:8080/cat/quelmor.dig\r\n"
                                         "http://host:8080/cat/images/\r\n" +
                                             c.lines)
            << testing::PrintToString(c.options);
    }
}

// Publishes a good catalogue first, then tries one bad line at a time against it. A refused run
// must neither change a folder that exists nor create one that does not.
TEST_F(PublishToolTest, BadStationsLeaveTheOutputFolderByteForByteAsItWas)
{
    dir.write("red.jpg", red);
    dir.write("text.jpg", "not a picture at all");
    dir.write("tables.jpg", jpegsamples::withUndefinedTables(red));
    // Half of the detailed picture ends within its picture data, so its headers can still be read
    // and only the data runs out.
    dir.write("cut.jpg", detailed.substr(0, detailed.size() / 2));
    // Damage far below the part a cell shows is found all the same.
    const std::string tall = detailedPicture(1024);
    // Seven eighths of a picture 1024 rows high ends near row 896, whereas a cell shows the first
    // 64 rows. A check that stopped at the visible part would let this file through.
    dir.write("cut-low.jpg", tall.substr(0, tall.size() * 7 / 8));
    dir.write("late.jpg", jpegsamples::withSecondFrameAtEnd(tall));
    // Larger than Qt holds, though its file is small.
    dir.write("vast.jpg", jpegsamples::declaringSize(red, 20000, 20000));
    std::filesystem::create_directory(dir.path("folder.jpg"));
    dir.write("good.txt", "Old\thttp://old\tred.jpg\n");
    // The base URL makes this run write distribute.url as well. The refused runs below give
    // another base URL, so a settings file written too early would show up as a difference from
    // the snapshot.
    ASSERT_EQ(run({"good.txt", "out", "--base-url", "http://old/"}).exitCode, 0);
    const auto before = snapshot(dir.path("out"));

    const std::string good = "Good\thttp://ok\tred.jpg\n";
    const std::string threeFields = "expected name<TAB>stream URL<TAB>logo file, found ";
    // The messages are looked up as parts of the output, so some give just the beginning. The case
    // with the NUL byte needs its length of 25, as a string built from the literal alone would end
    // at that byte. It counts as 3 + 1 + 4 for the name, then a tab, 8 for the URL, a tab and 7
    // for the logo file.
    const struct
    {
        std::string badLine;
        std::string message;
    } cases[] = {
        {"Missing\thttp://x\tnowhere.jpg", "the logo file 'nowhere.jpg' cannot be read"},
        {"Folder\thttp://x\tfolder.jpg",
         "the logo file 'folder.jpg' is a folder, not a regular file"},
        {"Text\thttp://x\ttext.jpg", "the logo file 'text.jpg' is not a JPEG picture"},
        {"Tables\thttp://x\ttables.jpg", "the logo file 'tables.jpg' is a damaged JPEG picture"},
        // The library only warns, and the launcher shows grey below the cut.
        {"Cut\thttp://x\tcut.jpg",
         "the logo file 'cut.jpg' is a damaged JPEG picture (Premature end of JPEG file)"},
        {"Cut low\thttp://x\tcut-low.jpg",
         "the logo file 'cut-low.jpg' is a damaged JPEG picture (Premature end of JPEG file)"},
        {"Late\thttp://x\tlate.jpg", "the logo file 'late.jpg' is a damaged JPEG picture (JPEG "},
        {"Vast\thttp://x\tvast.jpg", "the logo file 'vast.jpg' is a damaged JPEG picture (JPEG "},
        {"Spaced\t http://x\tred.jpg", "the stream URL starts or ends with white space"},
        {"Spaced\thttp://x\v\tred.jpg", "the stream URL starts or ends with white space"},
        {"Local\tfile:///etc/passwd\tred.jpg", "the stream URL is not a network address"},
        {"Two fields\tred.jpg", threeFields + "2 fields"},
        {"Just a name", threeFields + "1 field"},
        {"Four\thttp://x\tred.jpg\textra", threeFields + "4 fields"},
        {"No logo\thttp://x\t", "no logo file is given"},
        {"Line\rbreak\thttp://x\tred.jpg", "the name holds a carriage return"},
        {"Name ends in CR\r\thttp://x\tred.jpg", "the name holds a carriage return"},
        {"URL\thttp://x\ry\tred.jpg", "the stream URL holds a carriage return"},
        {std::string("Nul\0name\thttp://x\tred.jpg", 25), "the name holds a NUL byte"},
        {"Latin-1 caf\xe9\thttp://x\tred.jpg", "the name is not valid UTF-8"},
        {"Cut\thttp://x/\xe6\x97\tred.jpg", "the stream URL is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        // Line 3, between good lines, so that the message must name the right one.
        dir.write("bad.txt", good + "# comment\n" + c.badLine + "\n" + good);

        const auto result = run({"bad.txt", "out", "--base-url", "http://new/"});
        // The same file goes to a folder that does not exist yet, because the folder left as it
        // was says nothing about whether a refused run creates one.
        const auto fresh = run({"bad.txt", "fresh"});

        EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(c.badLine);
        EXPECT_NE(result.err.find("quelmor-publish: bad.txt:3: " + c.message), std::string::npos)
            << result.err;
        // The good first line must not be blamed for the bad third one.
        EXPECT_EQ(result.err.find("bad.txt:1:"), std::string::npos) << result.err;
        EXPECT_EQ(snapshot(dir.path("out")), before) << testing::PrintToString(c.badLine);
        EXPECT_EQ(fresh.exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.path("fresh")));
    }
}

TEST_F(PublishToolTest, EveryBadLineIsReportedInOneRun)
{
    dir.write("red.jpg", red);
    dir.write("bad.txt", "A\thttp://u\tnowhere.jpg\nB\tred.jpg\nC\thttp://u\tred.jpg\n"
                         "D\rE\thttp://u\tred.jpg\n");

    const auto result = run({"bad.txt", "out"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quelmor-publish: bad.txt:1: the logo file 'nowhere.jpg' cannot be "
                          "read: No such file or directory\n"
                          "quelmor-publish: bad.txt:2: expected name<TAB>stream URL<TAB>logo "
                          "file, found 2 fields\n"
                          "quelmor-publish: bad.txt:4: the name holds a carriage return (CR); "
                          "lines must end in LF or CR LF, and a line break cannot be published\n"
                          "quelmor-publish: nothing was published\n");
}

// Names and stream URLs are published up to their limits, and a longer one is
// refused with its line. A line longer than a station at every limit is
// refused by its length alone, and the lines after it are read on.
TEST_F(PublishToolTest, NamesUrlsAndLinesPastTheirLimitsAreRefused)
{
    dir.write("red.jpg", red);
    // Pads a fixed start of 21 characters with 'u' up to the wanted length, so 8192 gives 8171 of
    // them. The length must be at least 21, since the subtraction is unsigned and would wrap round
    // below that.
    const auto urlOf = [](std::size_t length) {
        const std::string start = "http://radio.example/";
        return start + std::string(length - start.size(), 'u');
    };
    const std::string longName(4096, 'n');
    // Name and URL both sit exactly at their limits on one line, which must still be published.
    // The cases below go one byte further: 4097 for the name and 8193 for the URL.
    dir.write("limits.txt", longName + "\t" + urlOf(8192) + "\tred.jpg\n");
    // The first two lines, of 4114 and 8210 bytes, stay below the line limit, so they are refused
    // for a field. The others are refused for the whole line, whose length counts the tabs: 9 + 1
    // + 8 + 1 + 20000 + 4 gives 20023. A comment is held to the same limit, with 12 + 20000 =
    // 20012 bytes.
    const struct
    {
        std::string line;
        std::string message;
    } cases[] = {
        {longName + "n\thttp://x\tred.jpg",
         "the name is 4097 bytes long, longer than the 4096 bytes it may be"},
        {"Long URL\t" + urlOf(8193) + "\tred.jpg",
         "the stream URL is 8193 bytes long, longer than the 8192 bytes it may be"},
        {"Long line\thttp://x\t" + std::string(20000, 'f') + ".jpg",
         "the line is 20023 bytes long, longer than the 16387 bytes of a station whose name, "
         "stream URL and logo file are each as long as they may be"},
        {std::string(200000, 'x') + "\thttp://x\tred.jpg",
         "the line is 200017 bytes long, longer than the 16387 bytes"},
        {"# a comment " + std::string(20000, 'c'), "the line is 20012 bytes long"},
    };

    const auto published = run({"limits.txt", "out"});

    ASSERT_EQ(published.exitCode, 0) << published.err;
    EXPECT_EQ(readBack(out("quelmor.ctl")),
              (std::vector<Station>{{longName, digestTextOf(red), urlOf(8192)}}));
    for (const auto& c : cases) {
        // The trace shows 20 characters at most, since a failure would otherwise print a line of
        // up to 200017 bytes.
        SCOPED_TRACE(c.line.substr(0, 20));
        // Line 2, and a bad line 3 after it that must be read as a line of
        // its own.
        dir.write("bad.txt", "Good\thttp://x\tred.jpg\n" + c.line + "\nTwo\tfields\n");

        const auto result = run({"bad.txt", "bad"});

        EXPECT_EQ(result.exitCode, 1);
        // A position of 0 means that the errors begin with this message, so nothing was reported
        // for the good line before it.
        EXPECT_EQ(result.err.find("quelmor-publish: bad.txt:2: " + c.message), 0u) << result.err;
        // The third line gets its own number and its own error. That shows the reader went on to
        // the end of the overlong line and did not take the rest of it for further lines.
        EXPECT_NE(result.err.find("quelmor-publish: bad.txt:3: expected name<TAB>stream URL"),
                  std::string::npos)
            << result.err;
        // The shortest of the bad lines has 4114 bytes, so output below 1000 bytes cannot contain
        // it.
        EXPECT_LT(result.err.size(), 1000u) << "the line itself is not shown";
    }
}

// Launchers hand a player network addresses only: any other stream URL is
// refused with its line, while an empty one lists a station without a stream.
TEST_F(PublishToolTest, OnlyNetworkAddressesOrNoneArePublishedAsStreams)
{
    dir.write("red.jpg", red);
    const struct
    {
        std::string url;
        bool published;
    } cases[] = {
        {"http://radio.example/live.mp3", true},
        {"HTTPS://radio.example/live", true},
        {"rtsp://cam.example/stream", true},
        {"Rtsps://cam.example/stream", true},
        {"rtmp://live.example/app", true},
        {"rtmps://live.example/app", true},
        {"mms://radio.example/a", true},
        {"MMSH://radio.example/a", true},
        {"", true},
        {"file:///etc/passwd", false},
        {"av://lavfi:sine=d=0.2,ametadata=mode=print:file=/tmp/x", false},
        {"edl://a.mp3,0,1", false},
        {"ytdl://abc", false},
        {"ftp://radio.example/a.mp3", false},
        {"httpx://radio.example/", false},
        {"/home/user/a.mp3", false},
        {"streams/aurora.wav", false},
        {"radio.example/live", false},
        {"--log-file=/tmp/x", false},
        {"-", false},
        {"\"\"", false},
        // Players take these as local files or shares.
        {"http:secret.wav", false},
        {"http:/local.wav", false},
        {"http:\\\\host\\share\\x.wav", false},
        {"http:///x.wav", false},
    };
    std::string all, allowed, refusals;
    std::vector<Station> expected;
    // Builds three things from one table: a file with every case, a file with the accepted ones,
    // and the exact errors for the rest. A new case therefore needs just its URL and its flag.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string line = "S" + std::to_string(i) + "\t" + cases[i].url + "\tred.jpg\n";
        all += line;
        if (cases[i].published) {
            allowed += line;
            // The name keeps the index in the full table, although refused cases leave gaps in the
            // smaller file, so a failure points back to its case.
            expected.push_back({"S" + std::to_string(i), digestTextOf(red), cases[i].url});
        } else {
            refusals +=
                "quelmor-publish: all.txt:" + std::to_string(i + 1) +
                ": the stream URL is not a network address (http, https, rtsp, rtsps, "
                "rtmp, rtmps, mms or mmsh, then // and a host), and launchers play no other\n";
        }
    }
    dir.write("all.txt", all);
    dir.write("allowed.txt", allowed);

    const auto refused = run({"all.txt", "out"});
    // This has to be looked up between the two runs, because the second one creates the folder.
    const bool refusalMadeNothing = !std::filesystem::exists(dir.path("out"));
    const auto published = run({"allowed.txt", "out"});

    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refusalMadeNothing);
    EXPECT_EQ(refused.err, refusals + "quelmor-publish: nothing was published\n");
    ASSERT_EQ(published.exitCode, 0) << published.err;
    EXPECT_EQ(readBack(out("quelmor.ctl")), expected);
}

// Publishes three times into one folder. The first run sets up the red logo, the second adds a
// station and moves Alpha to the blue logo, and the third stops using the blue one.
TEST_F(PublishToolTest, RepublishingKeepsOlderLogosAndLeavesUnchangedOnesAlone)
{
    dir.write("red.jpg", red);
    dir.write("blue.jpg", blue);
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
    ASSERT_EQ(run({"stations.txt", "out"}).exitCode, 0);
    const std::string redLogo = dir.path("out/images/" + digestTextOf(red) + ".jpg");
    struct stat first
    {};
    ASSERT_EQ(::stat(redLogo.c_str(), &first), 0);

    dir.write("stations.txt", "Alpha\thttp://a\tblue.jpg\nBeta\thttp://b\tred.jpg\n");
    ASSERT_EQ(run({"stations.txt", "out"}).exitCode, 0);

    struct stat second
    {};
    ASSERT_EQ(::stat(redLogo.c_str(), &second), 0);
    // A file put in place of another gets an inode of its own, so an equal number shows that the
    // red logo was not replaced. Unlike a time stamp, this does not depend on how quickly the two
    // runs follow each other.
    EXPECT_EQ(second.st_ino, first.st_ino) << "a logo already in place is not written again";
    const std::string control = out("quelmor.ctl");
    EXPECT_EQ(readBack(control), (std::vector<Station>{{"Alpha", digestTextOf(blue), "http://a"},
                                                       {"Beta", digestTextOf(red), "http://b"}}));
    EXPECT_EQ(out("quelmor.dig"), digestTextOf(control) + "\r\n");

    // Alpha's logo changes again: its blue one stays for launchers that hold it.
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
    // No station uses the blue logo after this run, yet the file must stay, with its bytes
    // unchanged.
    ASSERT_EQ(run({"stations.txt", "out"}).exitCode, 0);
    EXPECT_EQ(out("images/" + digestTextOf(blue) + ".jpg"), blue);
    EXPECT_EQ(out("images/" + digestTextOf(red) + ".jpg"), red);
    EXPECT_EQ(readBack(out("quelmor.ctl")),
              (std::vector<Station>{{"Alpha", digestTextOf(red), "http://a"}}));
}

// A logo file is read once however many stations name it, by whatever name
// or link, and bytes met in another file are published once; each station's
// line still gets its own note.
TEST_F(PublishToolTest, ALogoFileOrItsBytesMetAgainArePublishedOnce)
{
    // At 300 pixels this picture is wider than the 192 a launcher shows. That earns it a note but
    // does not stop it from being published.
    const std::string wide = jpegsamples::solid(300, 64, Qt::green);
    dir.write("red.jpg", red);
    // The same bytes in a second file of its own: neither the name nor the identity of the file
    // can reveal this, only its content.
    dir.write("copy.jpg", red);
    dir.write("wide.jpg", wide);
    // The target is relative and is resolved from the folder of the link, so it leads to the
    // red.jpg beside it.
    std::filesystem::create_symlink("red.jpg", dir.path("link.jpg"));
    dir.write("stations.txt", "A\thttp://a\tred.jpg\nB\thttp://b\tlink.jpg\n"
                              "C\thttp://c\tcopy.jpg\nD\thttp://d\twide.jpg\n"
                              "E\thttp://e\t./wide.jpg\n");

    const auto result = run({"stations.txt", "out"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Three of the five stations show red and two show wide, so there are two new logos, although
    // the stations name five different paths.
    EXPECT_EQ(result.out, "5 stations, 2 new logos, control file changed\n");
    const std::string note = " is 300 by 64 pixels; the launcher shows 192 by 64 pixels of it "
                             "from the top left\n";
    // Both stations that use the wide picture get a note, each with its own line number and with
    // the path as that line gives it. Notes go to the error output even though the run succeeds.
    EXPECT_EQ(result.err, "quelmor-publish: stations.txt:4: note: the logo 'wide.jpg'" + note +
                              "quelmor-publish: stations.txt:5: note: the logo './wide.jpg'" +
                              note);
    EXPECT_EQ(readBack(out("quelmor.ctl")), (std::vector<Station>{
                                                {"A", digestTextOf(red), "http://a"},
                                                {"B", digestTextOf(red), "http://b"},
                                                {"C", digestTextOf(red), "http://c"},
                                                {"D", digestTextOf(wide), "http://d"},
                                                {"E", digestTextOf(wide), "http://e"},
                                            }));
    EXPECT_EQ(snapshot(dir.path("out/images")),
              (std::map<std::string, std::string>{{digestTextOf(red) + ".jpg", red},
                                                  {digestTextOf(wide) + ".jpg", wide}}));
}

// The counterpart to leaving unchanged logos alone: a file that bears the right digest as its name
// but holds other bytes must not be taken for the finished logo.
TEST_F(PublishToolTest, DamagedLogoInTheOutputFolderIsReplaced)
{
    dir.write("red.jpg", red);
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
    std::filesystem::create_directories(dir.path("out/images"));
    // Puts the first half of the picture where the complete one belongs, before the tool has run
    // at all.
    dir.write("out/images/" + digestTextOf(red) + ".jpg", red.substr(0, red.size() / 2));

    ASSERT_EQ(run({"stations.txt", "out"}).exitCode, 0);

    EXPECT_EQ(out("images/" + digestTextOf(red) + ".jpg"), red);
}

// The stations file and its logo are good, so the command line is the only reason left to refuse.
// Such a refusal ends with code 2, while a stations file that is refused ends with code 1.
TEST_F(PublishToolTest, CommandLinesNotUnderstoodChangeNothing)
{
    dir.write("red.jpg", red);
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
    // Columns and rows are refused without a base URL, since they only go into the settings file
    // that the base URL asks for. The limits are tried one step past the largest accepted values,
    // 84 columns and 244 rows. Port 99999 is beyond 65535, the highest there is.
    const std::vector<std::string> commandLines[] = {
        {},
        {"stations.txt"},
        {"stations.txt", "out", "extra"},
        {"stations.txt", "out", "--verbose"},
        {"stations.txt", "out", "--base-url"},
        {"stations.txt", "out", "--base-url", ""},
        {"stations.txt", "out", "--columns", "2"},
        {"stations.txt", "out", "--base-url", "http://h/", "--columns", "0"},
        {"stations.txt", "out", "--base-url", "http://h/", "--rows", "two"},
        // More than any screen shows: a launcher's window would only scroll.
        {"stations.txt", "out", "--base-url", "http://h/", "--columns", "85"},
        {"stations.txt", "out", "--base-url", "http://h/", "--rows", "245"},
        {"stations.txt", "out", "--base-url", "http://h/", "--columns", "2147483647"},
        {"stations.txt", "out", "--base-url", "http://h/" + std::string(240, 'x')},
        {"stations.txt", "out", "--base-url", "http://h/", "--caption", "two\nlines"},
        {"stations.txt", "out", "--base-url", "http://h/", "--caption", std::string(256, 'c')},
        // File names are appended to the base URL, and launchers fetch only http and https.
        {"stations.txt", "out", "--base-url", "http://h/x?a=1"},
        {"stations.txt", "out", "--base-url", "http://h/x#top"},
        {"stations.txt", "out", "--base-url", "relative/path"},
        {"stations.txt", "out", "--base-url", "h/x"},
        {"stations.txt", "out", "--base-url", "ftp://h/x"},
        {"stations.txt", "out", "--base-url", "http:///x"},
        {"stations.txt", "out", "--base-url", "http://user@h/x"},
        {"stations.txt", "out", "--base-url", "http://h:99999/x"},
        {"stations.txt", "out", "--base-url", "http://h/a b/"},
        // Publishing options mean nothing to a check.
        {"--check", "out", "--base-url", "http://h/"},
        {"--check", "out", "--dry-run"},
        {"--check"},
        {"--check", "out", "extra"},
        {"--check", "ftp://h/"},
    };
    for (const auto& arguments : commandLines) {
        const auto result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("Try 'quelmor-publish --help'"), std::string::npos);
        // Checked after every command line, so the first one that published anything would be
        // noticed at once and not hidden by a later one.
        EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
    }
    const auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
}

// Where a logo was looked for, not how the stations file wrote it: relative to
// the stations file's folder.
TEST_F(PublishToolTest, LogoFilesAreNamedByThePathTried)
{
    std::filesystem::create_directories(dir.path("cfg/logos"));
    dir.write("cfg/logos/wide.jpg", jpegsamples::solid(300, 64, Qt::red));
    dir.write("cfg/stations.txt", "Missing\thttp://x\tlogos/s0.jpg\n");
    // This logo exists, so its path shows up in a note of a successful run, while the other file
    // brings up the path in an error. Both kinds of message must name the path that was tried.
    dir.write("cfg/wide.txt", "Wide\thttp://x\tlogos/wide.jpg\n");

    const auto missing = run({"cfg/stations.txt", "out"});
    const auto wide = run({"cfg/wide.txt", "out"});

    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cfg/stations.txt:1: the logo file 'cfg/logos/s0.jpg' cannot be "
                               "read: No such file or directory"),
              std::string::npos)
        << missing.err;
    EXPECT_EQ(wide.exitCode, 0) << wide.err;
    EXPECT_NE(wide.err.find("cfg/wide.txt:1: note: the logo 'cfg/logos/wide.jpg' is 300 by 64"),
              std::string::npos)
        << wide.err;
}

// A file name reaches the terminal in a message: its control characters are
// shown escaped.
TEST_F(PublishToolTest, ControlCharactersInFileNamesAreShownEscaped)
{
    // Sent to a terminal as they are, these sequences would set the window title and clear the
    // screen.
    dir.write("stations.txt", "Evil\thttp://e\t\x1b]0;owned\x07\x1b[2J.jpg\n");

    const auto result = run({"stations.txt", "out"});

    EXPECT_EQ(result.exitCode, 1);
    // The doubled backslashes stand for single ones in the output, so the escape byte has to
    // appear as the four characters \x1b. Comparing the whole text also rules out a raw control
    // byte elsewhere in it.
    EXPECT_EQ(result.err, "quelmor-publish: stations.txt:1: the logo file "
                          "'\\x1b]0;owned\\x07\\x1b[2J.jpg' cannot be read: No such file or "
                          "directory\nquelmor-publish: nothing was published\n");
}

// Only regular files are read, each up to its limit: a device never ends, a
// FIFO waits for a writer for ever. The tool runs with 1 GiB of address space,
// so that a file read without end fails at once instead of taking the machine.
TEST_F(PublishToolTest, SpecialFilesAndFilesPastTheirLimitAreRefused)
{
    const auto limited = addressSpaceOf(1024ul * 1024 * 1024);
    // Nothing ever writes to this FIFO, so a tool that simply opened it for reading would hang. It
    // has to learn the type of the file before it opens it in that way.
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0644), 0);
    // The link itself is not a device, so the type has to be that of the file it leads to.
    std::filesystem::create_symlink("/dev/zero", dir.path("zero"));
    // One byte over the limit, 16777217 in all. The file is grown by setting its size, which fills
    // it with zeros without writing them out. Those zeros are no picture either, but the message
    // must be about the size.
    std::filesystem::resize_file(dir.write("huge.jpg", ""), LogoCache::kMaxLogoSize + 1);
    std::filesystem::resize_file(dir.write("huge.txt", ""), kMaxControlFileSize + 1);
    dir.write("red.jpg", red);

    dir.write("logos.txt", "Good\thttp://x\tred.jpg\n"
                           "Device\thttp://x\t/dev/zero\n"
                           "Link to a device\thttp://x\tzero\n"
                           "FIFO\thttp://x\tfifo\n"
                           "Huge\thttp://x\thuge.jpg\n");
    const auto logos = launch({.arguments = {"logos.txt", "out"}, .inChild = limited});
    // Running out of address space could also end in a failure. Asking for no crash and an exit
    // code of 1 separates an orderly refusal from that.
    EXPECT_FALSE(logos.crashed);
    EXPECT_EQ(logos.exitCode, 1);
    for (const char* expected : {
             "logos.txt:2: the logo file '/dev/zero' is a character device, not a regular file",
             "logos.txt:3: the logo file 'zero' is a character device, not a regular file",
             "logos.txt:4: the logo file 'fifo' is a FIFO (named pipe), not a regular file",
             "logos.txt:5: the logo file 'huge.jpg' is larger than 16777216 bytes, the most a "
             "launcher takes for a logo",
         })
        EXPECT_NE(logos.err.find(expected), std::string::npos) << expected << "\n" << logos.err;
    EXPECT_EQ(logos.err.find("logos.txt:1:"), std::string::npos) << logos.err;

    // The stations file itself is held to the same rules as a logo, with a limit of its own:
    // 67108864 bytes, which huge.txt exceeds by one.
    const struct
    {
        std::string stations;
        std::string message;
    } stationsFiles[] = {
        {"/dev/zero", "the stations file '/dev/zero' is a character device, not a regular file"},
        {"zero", "the stations file 'zero' is a character device, not a regular file"},
        {"fifo", "the stations file 'fifo' is a FIFO (named pipe), not a regular file"},
        {"huge.txt", "the stations file 'huge.txt' is larger than 67108864 bytes, the size of "
                     "the largest control file launchers take"},
    };
    for (const auto& c : stationsFiles) {
        const auto result = launch({.arguments = {c.stations, "out"}, .inChild = limited});
        EXPECT_FALSE(result.crashed) << c.stations;
        EXPECT_EQ(result.exitCode, 1) << c.stations;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // Looked up once after all the runs, which share this output folder, so none of them may have
    // created it.
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
}

// An empty stations file is more often a mistake than a catalogue meant to be
// empty, and it would empty every launcher's grid.
TEST_F(PublishToolTest, AStationsFileWithoutStationsIsRefusedUnlessAllowed)
{
    dir.write("red.jpg", red);
    dir.write("good.txt", "Live\thttp://live\tred.jpg\n");
    ASSERT_EQ(run({"good.txt", "out"}).exitCode, 0);
    const auto live = snapshot(dir.path("out"));

    // Four ways to name no station: no bytes at all, empty lines, a comment with a line of spaces,
    // and a byte order mark alone. Each one must leave the live catalogue as it is.
    for (const std::string text : {"", "\n\n", "# only a comment\n  \n", "\xef\xbb\xbf"}) {
        dir.write("empty.txt", text);
        const auto refused = run({"empty.txt", "out"});
        EXPECT_EQ(refused.exitCode, 1) << testing::PrintToString(text);
        EXPECT_NE(refused.err.find("the stations file 'empty.txt' names no station"),
                  std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find("--allow-empty"), std::string::npos) << refused.err;
        EXPECT_EQ(snapshot(dir.path("out")), live);
    }

    // The file still holds the last text of the loop, the byte order mark alone. With the option
    // it replaces the live catalogue, and the mark must not find its way into the control file.
    const auto allowed = run({"empty.txt", "out", "--allow-empty"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(out("quelmor.ctl"), "");
    // An empty control file still gets its digest file, complete with line end, so that the two
    // continue to match.
    EXPECT_EQ(out("quelmor.dig"), digestTextOf("") + "\r\n");
}

// A name may start with '#' when a backslash stands before it; a comment that
// looks like a station is most likely one whose name was meant to.
TEST_F(PublishToolTest, CommentsThatLookLikeStationsAreWarnedAboutAndEscapedNamesPublished)
{
    dir.write("red.jpg", red);
    // The first line spells out <TAB> in letters, so it has a single field and brings no warning,
    // and neither does the last with its two. One backslash is taken away where backslashes lead
    // up to a '#': \#2 becomes #2 and \\#3 becomes \#3. In \plain no '#' follows, so the backslash
    // stays.
    dir.write("stations.txt", "# name<TAB>stream URL<TAB>logo file\n"
                              "#1 Hits\thttp://one\tred.jpg\n"
                              "\\#2 Hits\thttp://two\tred.jpg\n"
                              "\\\\#3\thttp://three\tred.jpg\n"
                              "\\plain\thttp://four\tred.jpg\n"
                              "#\ttwo fields\n");

    const auto result = run({"stations.txt", "out"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "quelmor-publish: stations.txt:2: warning: this line is taken as a "
                          "comment, though it has the three fields of a station; a station whose "
                          "name starts with '#' is written with a backslash before the '#'\n");
    const std::string logo = digestTextOf(red);
    EXPECT_EQ(readBack(out("quelmor.ctl")), (std::vector<Station>{
                                                {"#2 Hits", logo, "http://two"},
                                                {"\\#3", logo, "http://three"},
                                                {"\\plain", logo, "http://four"},
                                            }));
}
