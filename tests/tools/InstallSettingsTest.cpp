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
#include <sstream>

namespace {

const std::string kSettings = "https://radio.example/q/quelmor.ctl\r\n"
                              "https://radio.example/q/quelmor.dig\r\n"
                              "https://radio.example/q/images/\r\n"
                              "3\r\n"
                              "4\r\n"
                              "Radio Example\r\n";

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
    const std::vector<std::string> sources = {work.write("distribute.url", kSettings),
                                              server.url("/distribute.url")};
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

    server.put("/missing", CatalogueServer::Response{404, "Not Found", "no"});
    const ToolRun missing = install({server.url("/missing")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("HTTP 404 Not Found"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(config.path("quelmor")));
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
}
