// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor --install-settings, run as a user runs it: without a display, the
// settings taken from a file or from a web server on 127.0.0.1.
#include "support/CatalogueServer.h"
#include "support/TempDir.h"
#include "tools/ToolRun.h"

#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kSettings = "https://radio.example/q/quelmor.ctl\r\n"
                              "https://radio.example/q/quelmor.dig\r\n"
                              "https://radio.example/q/images/\r\n"
                              "3\r\n"
                              "4\r\n"
                              "Radio Example\r\n";

// Root reads and writes files whatever their permissions say: in the child,
// root gives up those rights for good, so that an unreadable file or an
// unwritable folder is one for it too. Anyone else has none to give up.
void withoutRootsFileRights()
{
    if (::geteuid() != 0)
        return;
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        if (::prctl(PR_CAPBSET_DROP, right, 0, 0, 0) != 0) {
            const char why[] = "cannot give up root's rights over files\n";
            (void)!::write(STDERR_FILENO, why, sizeof why - 1);
            ::_exit(127);
        }
}

class InstallSettingsTest : public ::testing::Test
{
protected:
    ToolRun install(std::vector<std::string> arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(config.path()));
        arguments.insert(arguments.begin(), "--install-settings");
        return runTool({.program = QUELMOR_LAUNCHER,
                        .arguments = arguments,
                        .workingDirectory = work.path(),
                        .inChild = withoutRootsFileRights,
                        .environment = environment});
    }

    std::string installed() const
    {
        std::ifstream file(destination(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    std::string destination() const { return config.path("quelmor/distribute.url"); }

    TempDir work;
    TempDir config;
    CatalogueServer server;
};

} // namespace

TEST_F(InstallSettingsTest, AFileOrAServedFileIsInstalledWhereTheLauncherLooks)
{
    server.put("/distribute.url", kSettings);
    server.put("/moved", {302, "Found", "", "Location: /distribute.url\r\n"});
    const std::vector<std::string> sources = {work.write("distribute.url", kSettings),
                                              server.url("/distribute.url"), server.url("/moved")};
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        std::filesystem::remove_all(config.path("quelmor"));

        const ToolRun run = install({source});

        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "Installed " + source + " as " + destination() + "\n");
        EXPECT_EQ(installed(), kSettings);
        // Nothing else is left in the folder.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config.path("quelmor")),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST_F(InstallSettingsTest, WhatIsNoSettingsFileIsRefusedAndNothingWritten)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string said;
    };
    const Case cases[] = {
        {"three lines", "http://a/c\nhttp://a/d\nhttp://a/i/\n", "it has 3 lines, not six"},
        {"an ftp address", "ftp://a/c\nhttp://a/d\nhttp://a/i/\n1\n1\nC\n",
         "line 1 should be the address of the control file (http or https)"},
        {"no scheme", "http://a/c\na/d\nhttp://a/i/\n1\n1\nC\n",
         "line 2 should be the address of the digest text"},
        {"no rows", "http://a/c\nhttp://a/d\nhttp://a/i/\n2\nmany\nC\n",
         "line 5 should be the number of rows of the grid (a whole number above zero)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = install({work.write("distribute.url", c.text)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(config.path("quelmor")));
    }
}

// Each source that cannot be installed is refused with its own reason, and
// nothing is written: what is no regular file is not read (a FIFO without a
// writer would hang the reading for ever, /dev/zero never ends), and only a
// 200 answer's body is a file to install.
TEST_F(InstallSettingsTest, EachSourceRefusedSaysWhy)
{
    ASSERT_EQ(::mkfifo(work.path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(work.path("folder"));
    const std::string unreadable = work.write("unreadable.url", kSettings);
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    server.put("/denied", {401, "Unauthorized", kSettings, "WWW-Authenticate: Basic\r\n"});
    server.put("/gone", {404, "Not Found", kSettings});
    server.put("/empty", {204, "No Content"});
    server.relocateEndlessly("/loop", kSettings);

    struct Case
    {
        std::string source;
        std::string said;
    };
    const Case cases[] = {
        {work.path("fifo"), work.path("fifo") + ": it is not a regular file"},
        {"/dev/zero", "/dev/zero: it is not a regular file"},
        {work.path("folder"), work.path("folder") + ": it is a folder"},
        {work.path("missing.url"), work.path("missing.url") + ": no such file or directory"},
        {unreadable, unreadable + ": permission denied"},
        // The launcher would read the six lines before the NUL; the rest would
        // be installed unchecked.
        {work.write("nul.url", kSettings + std::string(1, '\0') + "line 7\r\n"),
         work.path("nul.url") +
             ": not a settings file:\nquelmor:   it holds a NUL byte (byte 129), so it is no text"},
        {work.write("nul-first.url", std::string(1, '\0') + kSettings),
         "  it holds a NUL byte (byte 1), so it is no text"},
        {work.write("large.url", kSettings + std::string(64 * 1024, '#')),
         work.path("large.url") + ": larger than the limit of 64 KiB"},
        {server.url("/denied"), server.url("/denied") + ": HTTP 401 Unauthorized"},
        {server.url("/gone"), server.url("/gone") + ": HTTP 404 Not Found"},
        {server.url("/empty"), server.url("/empty") + ": HTTP 204 No Content"},
        {server.url("/loop"), server.url("/loop") + ": too many relocations (more than 5)"},
        {"ftp://radio.example/distribute.url",
         "ftp://radio.example/distribute.url: only a file or an http or https address can be "
         "installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const ToolRun run = install({c.source});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("quelmor: " + c.said + "\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(config.path()));
        // The next case starts as this one did, whatever this one left.
        std::filesystem::remove_all(config.path("quelmor"));
    }
}

// A settings folder that cannot be made, or written in, is told as such.
TEST_F(InstallSettingsTest, AFolderThatCannotBeWrittenIsToldWithTheSystemsReason)
{
    const std::string source = work.write("distribute.url", kSettings);
    const auto readOnly = std::filesystem::perms(0555);

    std::filesystem::permissions(config.path(), readOnly);
    const ToolRun unmade = install({source});
    std::filesystem::permissions(config.path(), std::filesystem::perms(0700));
    EXPECT_EQ(unmade.exitCode, 1);
    EXPECT_NE(unmade.err.find("cannot make the folder " + config.path("quelmor") +
                              ": permission denied\n"),
              std::string::npos)
        << unmade.err;
    EXPECT_TRUE(std::filesystem::is_empty(config.path()));

    std::filesystem::create_directory(config.path("quelmor"));
    std::filesystem::permissions(config.path("quelmor"), readOnly);
    const ToolRun unwritten = install({source});
    std::filesystem::permissions(config.path("quelmor"), std::filesystem::perms(0700));
    EXPECT_EQ(unwritten.exitCode, 1);
    EXPECT_NE(
        unwritten.err.find("cannot write in " + config.path("quelmor") + ": permission denied\n"),
        std::string::npos)
        << unwritten.err;
    EXPECT_TRUE(std::filesystem::is_empty(config.path("quelmor")));
}

TEST_F(InstallSettingsTest, DifferentSettingsInPlaceAreReplacedOnlyWhenForced)
{
    std::filesystem::create_directories(config.path("quelmor"));
    const std::string mine = "http://mine/c\nhttp://mine/d\nhttp://mine/i/\n1\n1\nMine\n";
    config.write("quelmor/distribute.url", mine);
    const std::string source = work.write("distribute.url", kSettings);

    const ToolRun refused = install({source});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(installed(), mine);

    const ToolRun forced = install({source, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(installed(), kSettings);

    // The same settings again are no conflict.
    const ToolRun again = install({source});
    EXPECT_EQ(again.exitCode, 0) << again.err;

    // A FIFO in the place is no file to compare with, nor to wait on.
    std::filesystem::remove(destination());
    ASSERT_EQ(::mkfifo(destination().c_str(), 0644), 0);
    const ToolRun fifo = install({source});
    EXPECT_FALSE(fifo.crashed);
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_NE(fifo.err.find("--force"), std::string::npos) << fifo.err;
    EXPECT_EQ(install({source, "--force"}).exitCode, 0);
    EXPECT_EQ(installed(), kSettings);
}
