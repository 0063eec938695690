// SPDX-License-Identifier: GPL-3.0-or-later
// What quelmor-publish does to its output folder: what it refuses before
// making anything, what it leaves alone, and the permissions of what it writes.
#include "digest/Md5.h"
#include "tools/PublishFixture.h"

#include <QImage>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace quelmor;

namespace {

class PublishOutputTest : public PublishFixture
{
protected:
    void SetUp() override
    {
        dir.write("red.jpg", red);
        dir.write("blue.jpg", blue);
        dir.write("one.txt", "Alpha\thttp://a\tred.jpg\n");
        dir.write("two.txt", "Alpha\thttp://a\tred.jpg\nBeta\thttp://b\tblue.jpg\n"
                             "Gamma\thttp://c\tred.jpg\n");
    }

    int modeOf(const std::string& name) const
    {
        struct stat st
        {};
        return ::stat(dir.path(name).c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    ino_t inodeOf(const std::string& name) const
    {
        struct stat st
        {};
        return ::stat(dir.path(name).c_str(), &st) == 0 ? st.st_ino : 0;
    }

    const std::string redLogo = "images/" + digestTextOf(red) + ".jpg";
    const std::string blueLogo = "images/" + digestTextOf(blue) + ".jpg";
};

std::function<void()> withUmask(mode_t mask)
{
    return [mask] { ::umask(mask); };
}

} // namespace

// An unset variable gives an empty name, which must not stand for the root
// of the file system. Where the test runs as root, the tool runs as user
// nobody, so that a tool that took "" for "/" could not write there.
TEST_F(PublishOutputTest, EmptyNamesAreCommandLineErrors)
{
    ToolLaunch asNobody;
    asNobody.program = reachableByNobody(QUELMOR_PUBLISH_TOOL, dir.path(), asNobody);
    const auto before = snapshot(dir.path());
    const struct
    {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"one.txt", ""}, "the output folder's name is empty"},
        {{"one.txt", "", "--base-url", "http://h/"}, "the output folder's name is empty"},
        {{"", "out"}, "the stations file's name is empty"},
        {{"--check", ""}, "the folder or URL to check is empty"},
    };
    for (const auto& c : cases) {
        asNobody.arguments = c.arguments;
        const auto result = launch(asNobody);
        EXPECT_EQ(result.exitCode, 2) << testing::PrintToString(c.arguments) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("/images"), std::string::npos) << result.err;
    }
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_FALSE(std::filesystem::exists("/quelmor.ctl"));
}

// A folder that cannot take a file is found before the first folder or file
// is made, so a failed run leaves everything as it was.
TEST_F(PublishOutputTest, EveryTargetIsCheckedBeforeAnythingIsMade)
{
    const struct
    {
        const char* name;
        std::vector<std::string> folders; // made first
        std::vector<std::string> files;   // written first, empty
        std::string outdir;
        std::string message;
        std::vector<std::string> options = {};
    } cases[] = {
        {"the control file's name is a folder",
         {"out/quelmor.ctl"},
         {},
         "out",
         "cannot replace 'out/quelmor.ctl': Is a directory"},
        {"the digest file's name is a folder",
         {"out/quelmor.dig"},
         {},
         "out",
         "cannot replace 'out/quelmor.dig': Is a directory"},
        {"distribute.url's name is a folder",
         {"out/distribute.url"},
         {},
         "out",
         "cannot replace 'out/distribute.url': Is a directory",
         {"--base-url", "http://h/"}},
        {"a logo's name is a folder",
         {"out/" + redLogo},
         {},
         "out",
         "cannot replace 'out/" + redLogo + "': Is a directory"},
        {"the images folder is a file",
         {"out"},
         {"out/images"},
         "out",
         "cannot use 'out/images' as a folder: Not a directory"},
        {"the output folder is a file",
         {},
         {"out"},
         "out",
         "cannot use 'out' as a folder: Not a directory"},
        {"the output folder would lie in a file",
         {},
         {"file"},
         "file/out/site",
         "cannot use 'file' as a folder: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& folder : c.folders)
            std::filesystem::create_directories(dir.path(folder));
        for (const auto& file : c.files)
            dir.write(file, "");
        const auto before = snapshot(dir.path());
        std::vector<std::string> arguments = {"one.txt", c.outdir};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());

        const auto result = run(arguments);

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(snapshot(dir.path()), before);
        std::filesystem::remove_all(dir.path("out"));
        std::filesystem::remove_all(dir.path("file"));
    }
}

// The output folder may hold the stations file or a logo, under any name or
// link; a run that would write over one refuses, whatever the file is called.
TEST_F(PublishOutputTest, NoFileWrittenIsOneTheRunReads)
{
    const struct
    {
        const char* name;
        std::function<void(const TempDir&)> prepare;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"the stations file is the control file",
         [](const TempDir& d) { d.write("out/quelmor.ctl", "Alpha\thttp://a\t../red.jpg\n"); },
         {"out/quelmor.ctl", "out"},
         "publishing would replace 'out/quelmor.ctl', which is the input file 'out/quelmor.ctl'"},
        {"the stations file is distribute.url",
         [](const TempDir& d) { d.write("out/distribute.url", "Alpha\thttp://a\t../red.jpg\n"); },
         {"out/distribute.url", "out", "--base-url", "http://h/"},
         "publishing would replace 'out/distribute.url', which is the input file "
         "'out/distribute.url'"},
        {"the stations file is the control file, reached through a linked folder",
         [](const TempDir& d) {
             d.write("out/quelmor.ctl", "Alpha\thttp://a\t../red.jpg\n");
             std::filesystem::create_directory_symlink("out", d.path("link"));
         },
         {"link/quelmor.ctl", "out"},
         "publishing would replace 'out/quelmor.ctl', which is the input file "
         "'link/quelmor.ctl'"},
        {"the stations file is a hard link of the digest file",
         [](const TempDir& d) {
             d.write("stations.txt", "Alpha\thttp://a\tred.jpg\n");
             std::filesystem::create_hard_link(d.path("stations.txt"), d.path("out/quelmor.dig"));
         },
         {"stations.txt", "out"},
         "publishing would replace 'out/quelmor.dig', which is the input file 'stations.txt'"},
        {"a logo is the digest file",
         [](const TempDir& d) {
             d.write("out/quelmor.dig", readFile(d.path("red.jpg")));
             d.write("stations.txt", "Alpha\thttp://a\tout/quelmor.dig\n");
         },
         {"stations.txt", "out"},
         "publishing would replace 'out/quelmor.dig', which is the input file 'out/quelmor.dig'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directory(dir.path("out"));
        c.prepare(dir);
        const auto before = snapshot(dir.path());

        const auto result = run(c.arguments);

        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(snapshot(dir.path()), before);
        std::filesystem::remove_all(dir.path("out"));
        std::filesystem::remove(dir.path("link"));
    }
}

// A web server running as another user must read every file, whatever the
// umask of the shell the publisher runs the tool from.
TEST_F(PublishOutputTest, PermissionsFollowTheFolderNotTheUmask)
{
    // A folder made anew follows the umask, as any new file does.
    ASSERT_EQ(launch({.arguments = {"one.txt", "out"}, .inChild = withUmask(027)}).exitCode, 0);
    EXPECT_EQ(modeOf("out"), 0750);
    EXPECT_EQ(modeOf("out/images"), 0750);
    EXPECT_EQ(modeOf("out/quelmor.ctl"), 0640);
    EXPECT_EQ(modeOf("out/" + redLogo), 0640);

    // The publisher opens the catalogue to everyone; a stricter umask later
    // keeps it open, for replaced and new files alike.
    for (const char* name : {"out", "out/images"})
        std::filesystem::permissions(dir.path(name), std::filesystem::perms(0755));
    for (const std::string& name :
         std::vector<std::string>{"out/quelmor.ctl", "out/quelmor.dig", "out/" + redLogo})
        std::filesystem::permissions(dir.path(name), std::filesystem::perms(0644));
    const auto stricter = launch(
        {.arguments = {"two.txt", "out", "--base-url", "http://h/"}, .inChild = withUmask(077)});
    ASSERT_EQ(stricter.exitCode, 0) << stricter.err;
    for (const std::string& name :
         std::vector<std::string>{"out/quelmor.ctl", "out/quelmor.dig", "out/distribute.url",
                                  "out/" + redLogo, "out/" + blueLogo})
        EXPECT_EQ(modeOf(name), 0644) << name;

    // A group that may write keeps that right, and new logos take the logos' mode.
    for (const char* name : {"out/quelmor.ctl", "out/quelmor.dig", "out/distribute.url"})
        std::filesystem::permissions(dir.path(name), std::filesystem::perms(0664));
    for (const std::string& name : std::vector<std::string>{"out/" + redLogo, "out/" + blueLogo})
        std::filesystem::permissions(dir.path(name), std::filesystem::perms(0660));
    const std::string green = jpegsamples::solid(192, 64, Qt::green);
    dir.write("green.jpg", green);
    dir.write("three.txt", "Green\thttp://g\tgreen.jpg\n");
    ASSERT_EQ(launch({.arguments = {"three.txt", "out"}, .inChild = withUmask(022)}).exitCode, 0);
    EXPECT_EQ(modeOf("out/quelmor.ctl"), 0664);
    EXPECT_EQ(modeOf("out/quelmor.dig"), 0664);
    EXPECT_EQ(modeOf("out/images/" + digestTextOf(green) + ".jpg"), 0660);

    // An images folder made in an existing folder may be entered by whoever
    // may enter that folder.
    std::filesystem::create_directory(dir.path("site"));
    std::filesystem::permissions(dir.path("site"), std::filesystem::perms(0755));
    ASSERT_EQ(launch({.arguments = {"one.txt", "site"}, .inChild = withUmask(077)}).exitCode, 0);
    EXPECT_EQ(modeOf("site/images"), 0755);
}

// New logos are written apart and put in place only when every file has been
// written: a write that fails on the last one leaves neither the logos before
// it nor any half-written file in the folder. The tool may write files of up
// to 16 KiB, which a large logo passes.
TEST_F(PublishOutputTest, AWriteThatFailsLeavesTheFolderAsItWas)
{
    ASSERT_EQ(run({"one.txt", "out"}).exitCode, 0);
    const auto before = snapshot(dir.path("out"));
    QImage noise(192, 256, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 97 + y * 31) % 256, (x * y) % 256, (x ^ (y * 7)) % 256));
    const std::string large = jpegsamples::encode(noise);
    ASSERT_GT(large.size(), 16u * 1024);
    dir.write("green.jpg", jpegsamples::solid(192, 64, Qt::green));
    dir.write("large.jpg", large);
    dir.write("new.txt", "Alpha\thttp://a\tred.jpg\nBeta\thttp://b\tblue.jpg\n"
                         "Gamma\thttp://c\tgreen.jpg\nLarge\thttp://d\tlarge.jpg\n");
    const auto smallFiles = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &size);
    };

    const auto result = launch({.arguments = {"new.txt", "out"}, .inChild = smallFiles});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("/" + digestTextOf(large) + ".jpg': File too large"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(snapshot(dir.path("out")), before);
}

// Same bytes, no write: timestamps, caches and a server's ETags stay valid.
TEST_F(PublishOutputTest, RepublishingAnUnchangedCatalogueWritesNoFile)
{
    const std::vector<std::string> arguments = {"two.txt", "out", "--base-url", "http://h/"};
    ASSERT_EQ(run(arguments).exitCode, 0);
    const auto before = snapshot(dir.path("out"));
    std::map<std::string, ino_t> inodes;
    for (const auto& [name, bytes] : before)
        inodes[name] = inodeOf("out/" + name);

    const auto again = run(arguments);

    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "3 stations, 0 new logos, control file unchanged, distribute.url "
                         "unchanged\n");
    EXPECT_EQ(snapshot(dir.path("out")), before);
    for (const auto& [name, inode] : inodes)
        EXPECT_EQ(inodeOf("out/" + name), inode) << name;
}

TEST_F(PublishOutputTest, TheSummarySaysWhatChangedAndADryRunChangesNothing)
{
    const auto first = run({"one.txt", "out"});
    EXPECT_EQ(first.out, "1 station, 1 new logo, control file changed\n");
    EXPECT_EQ(first.err, "");
    const auto published = snapshot(dir.path("out"));

    const auto dry = run({"-n", "two.txt", "out", "--base-url", "http://h/"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(dry.out, "3 stations, 1 new logo, control file changed, distribute.url changed "
                       "(dry run: nothing was written)\n");
    EXPECT_EQ(snapshot(dir.path("out")), published);
    EXPECT_EQ(run({"--dry-run", "two.txt", "fresh"}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path("fresh")));
    // A dry run finds what a run would refuse.
    std::filesystem::create_directory(dir.path("blocked"));
    std::filesystem::create_directory(dir.path("blocked/quelmor.dig"));
    EXPECT_EQ(run({"-n", "one.txt", "blocked"}).exitCode, 1);

    const auto second = run({"two.txt", "out", "--base-url", "http://h/"});
    EXPECT_EQ(second.out, "3 stations, 1 new logo, control file changed, distribute.url changed\n");

    const auto quiet = run({"-q", "one.txt", "out"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(out("quelmor.ctl"), "Alpha\r\n" + digestTextOf(red) + " http://a\r\n");
}
