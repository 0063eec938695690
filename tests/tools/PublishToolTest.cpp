// quelmor-publish run as a publisher runs it, its output read back with the
// launcher's own readers.
#include "catalogue/ControlFile.h"
#include "core/Lines.h"
#include "digest/FileCheck.h"
#include "digest/Md5.h"
#include "support/JpegSamples.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Found by argument-dependent lookup, so it lives beside the station.
namespace quelmor {

void PrintTo(const Station& entry, std::ostream* out)
{
    *out << "{" << testing::PrintToString(entry.name) << ", " << entry.logoDigest << ", "
         << testing::PrintToString(entry.streamUrl) << "}";
}

} // namespace quelmor

using namespace quelmor;

namespace {

struct ToolResult
{
    int exitCode = -1;
    std::string err;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file and folder under a folder, hidden ones included, with the files' bytes.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    if (!std::filesystem::exists(folder))
        return entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const auto name = std::filesystem::relative(entry.path(), folder).string();
        entries[name] = entry.is_directory() ? "<folder>" : readFile(entry.path().string());
    }
    return entries;
}

std::vector<Station> readBack(const std::string& controlFile)
{
    return readControlFile(controlFile);
}

class PublishToolTest : public ::testing::Test
{
protected:
    ToolResult run(const std::vector<std::string>& arguments) const
    {
        QStringList list;
        for (const auto& argument : arguments)
            list << QString::fromStdString(argument);
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(dir.path()));
        process.start(QStringLiteral(QUELMOR_PUBLISH_TOOL), list);
        EXPECT_TRUE(process.waitForStarted(30000));
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardError().toStdString()};
    }

    std::string out(const std::string& name) const { return readFile(dir.path("out/" + name)); }

    TempDir dir;
    const std::string red = jpegsamples::solid(192, 64, Qt::red);
    const std::string blue = jpegsamples::solid(192, 64, Qt::blue);
};

} // namespace

TEST_F(PublishToolTest, LauncherReadsBackEveryNameAndUrlExactly)
{
    // The stations file sits in a folder of its own and names its logos
    // relative to it, while the tool runs from elsewhere.
    std::filesystem::create_directories(dir.path("src/logos"));
    dir.write("src/logos/red.jpg", red);
    dir.write("src/blue.jpg", blue);
    const std::vector<Station> expected = {
        {"Radio One", digestTextOf(red), "http://example.org/one"},
        {"  spaces around  ", digestTextOf(blue), "http://example.org/a stream with spaces"},
        {"Café Ünïcode 日本", digestTextOf(red), "http://example.org/say \"hi\""},
        {"Quote first", digestTextOf(blue), "\"http://example.org/q\""},
        {"A lone quote", digestTextOf(red), "\""},
        {"No stream", digestTextOf(blue), ""},
        {"", digestTextOf(red), "http://example.org/no-name"},
        {"\"Quoted name\" # not a comment", digestTextOf(blue), "x\x0by\x1fz"},
        {"Same again", digestTextOf(red), "http://example.org/one"},
    };
    const std::string logos[] = {"logos/red.jpg", "blue.jpg"};
    std::string stations = "\xef\xbb\xbf# demo catalogue\n\n   \n";
    for (std::size_t i = 0; i < expected.size(); ++i)
        stations += expected[i].name + "\t" + expected[i].streamUrl + "\t" + logos[i % 2] +
                    (i % 2 ? "\r\n" : "\n");
    stations.pop_back(); // the last line without its line end
    dir.write("src/stations.txt", stations);

    const auto result = run({"src/stations.txt", "out"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string control = out("quelmor.ctl");
    EXPECT_EQ(readBack(control), expected);
    EXPECT_EQ(splitLines(control).size(), 2 * expected.size());
    std::size_t lineFeeds = 0, crLfs = 0;
    for (std::size_t at = 0; (at = control.find('\n', at)) != std::string::npos; ++at, ++lineFeeds)
        crLfs += at > 0 && control[at - 1] == '\r';
    EXPECT_EQ(lineFeeds, 2 * expected.size());
    EXPECT_EQ(crLfs, lineFeeds);
    EXPECT_TRUE(control.ends_with("\r\n"));

    EXPECT_EQ(out("quelmor.dig"), digestTextOf(control) + "\r\n");
    EXPECT_TRUE(readVerifiedFile(dir.path("out/quelmor.ctl"), out("quelmor.dig").substr(0, 32),
                                 kMaxControlFileSize));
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
    for (int i = 0; i < 300; ++i)
        stations += "Station " + std::to_string(i) + "\thttp://s/\tred.jpg\n";
    dir.write("stations.txt", stations);
    const auto result = run({"stations.txt", "out", "--base-url", "http://h/"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(out("distribute.url").ends_with("\r\n1\r\n244\r\nQuelmor\r\n"));
}

TEST_F(PublishToolTest, BaseUrlAddsTheLauncherSettingsFile)
{
    dir.write("red.jpg", red);
    std::string stations;
    for (int i = 0; i < 5; ++i)
        stations +=
            "Station " + std::to_string(i) + "\thttp://s/" + std::to_string(i) + "\tred.jpg\n";
    dir.write("stations.txt", stations);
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

        const auto result = run(arguments);

        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(out("distribute.url"), "http://host:8080/cat/quelmor.ctl\r\n"
                                         "http://host:8080/cat/quelmor.dig\r\n"
                                         "http://host:8080/cat/images/\r\n" +
                                             c.lines)
            << testing::PrintToString(c.options);
    }
}

TEST_F(PublishToolTest, BadStationsLeaveTheOutputFolderByteForByteAsItWas)
{
    dir.write("red.jpg", red);
    dir.write("text.jpg", "not a picture at all");
    dir.write("tables.jpg", jpegsamples::withUndefinedTables(red));
    std::filesystem::create_directory(dir.path("folder.jpg"));
    dir.write("good.txt", "Old\thttp://old\tred.jpg\n");
    ASSERT_EQ(run({"good.txt", "out", "--base-url", "http://old/"}).exitCode, 0);
    const auto before = snapshot(dir.path("out"));

    const std::string good = "Good\thttp://ok\tred.jpg\n";
    const std::string threeFields = "expected name<TAB>stream URL<TAB>logo file, found ";
    const struct
    {
        std::string badLine;
        std::string message;
    } cases[] = {
        {"Missing\thttp://x\tnowhere.jpg", "the logo file 'nowhere.jpg' cannot be read"},
        {"Folder\thttp://x\tfolder.jpg", "the logo file 'folder.jpg' cannot be read"},
        {"Text\thttp://x\ttext.jpg", "the logo file 'text.jpg' is not a JPEG picture"},
        {"Tables\thttp://x\ttables.jpg", "the logo file 'tables.jpg' is a damaged JPEG picture"},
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
        const auto fresh = run({"bad.txt", "fresh"});

        EXPECT_EQ(result.exitCode, 1) << testing::PrintToString(c.badLine);
        EXPECT_NE(result.err.find("quelmor-publish: bad.txt:3: " + c.message), std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("bad.txt:1:"), std::string::npos) << result.err;
        EXPECT_EQ(snapshot(dir.path("out")), before) << testing::PrintToString(c.badLine);
        EXPECT_EQ(fresh.exitCode, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.path("fresh")));
    }
}

TEST_F(PublishToolTest, EveryBadLineIsReportedInOneRun)
{
    dir.write("red.jpg", red);
    dir.write("bad.txt", "A\tu\tnowhere.jpg\nB\tred.jpg\nC\tu\tred.jpg\nD\rE\tu\tred.jpg\n");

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
    EXPECT_EQ(second.st_ino, first.st_ino) << "a logo already in place is not written again";
    const std::string control = out("quelmor.ctl");
    EXPECT_EQ(readBack(control), (std::vector<Station>{{"Alpha", digestTextOf(blue), "http://a"},
                                                       {"Beta", digestTextOf(red), "http://b"}}));
    EXPECT_EQ(out("quelmor.dig"), digestTextOf(control) + "\r\n");

    // Alpha's logo changes again: its blue one stays for launchers that hold it.
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
    ASSERT_EQ(run({"stations.txt", "out"}).exitCode, 0);
    EXPECT_EQ(out("images/" + digestTextOf(blue) + ".jpg"), blue);
    EXPECT_EQ(out("images/" + digestTextOf(red) + ".jpg"), red);
    EXPECT_EQ(readBack(out("quelmor.ctl")),
              (std::vector<Station>{{"Alpha", digestTextOf(red), "http://a"}}));
}

TEST_F(PublishToolTest, DamagedLogoInTheOutputFolderIsReplaced)
{
    dir.write("red.jpg", red);
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
    std::filesystem::create_directories(dir.path("out/images"));
    dir.write("out/images/" + digestTextOf(red) + ".jpg", red.substr(0, red.size() / 2));

    ASSERT_EQ(run({"stations.txt", "out"}).exitCode, 0);

    EXPECT_EQ(out("images/" + digestTextOf(red) + ".jpg"), red);
}

TEST_F(PublishToolTest, CommandLinesNotUnderstoodChangeNothing)
{
    dir.write("red.jpg", red);
    dir.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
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
    };
    for (const auto& arguments : commandLines) {
        const auto result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(arguments);
        EXPECT_NE(result.err.find("Try 'quelmor-publish --help'"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
    }
    const auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
}
