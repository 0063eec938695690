// SPDX-License-Identifier: GPL-3.0-or-later
// What every program answers alike: its version, and its manual page once
// installed.
#include "support/TempDir.h"
#include "tools/PublishFixture.h"
#include "tools/ToolRun.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The launcher answers --version before it needs a display: no display is
// named, and no platform plugin stands in for one.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

TEST(Programs, PrintTheProjectVersion)
{
    TempDir dir;
    const struct
    {
        std::string program;
        std::string name;
    } programs[] = {
        {QUELMOR_LAUNCHER, "quelmor"},
        {QUELMOR_DIGEST_TOOL, "quelmor-digest"},
        {QUELMOR_PUBLISH_TOOL, "quelmor-publish"},
    };
    for (const auto& p : programs) {
        const auto result = runTool({.program = p.program,
                                     .arguments = {"--version"},
                                     .workingDirectory = dir.path(),
                                     .environment = withoutDisplay()});
        EXPECT_FALSE(result.crashed) << p.name;
        EXPECT_EQ(result.exitCode, 0) << p.name << ": " << result.err;
        EXPECT_EQ(result.out, p.name + " " QUELMOR_VERSION "\n");
        EXPECT_EQ(result.err, "");
    }
}

// `cmake --install` puts a manual page for each program where man finds it,
// compressed as Debian's policy asks, each headed by its program's name and
// the release's date.
TEST(Programs, InstallWithTheirManualPages)
{
    TempDir prefix;
    const auto install =
        runTool({.program = QUELMOR_CMAKE,
                 .arguments = {"--install", QUELMOR_BUILD_DIR, "--prefix", prefix.path()},
                 .workingDirectory = prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    for (const std::string program : {"quelmor", "quelmor-digest", "quelmor-publish"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix.path("bin/" + program))) << program;
        const auto unpacked =
            runTool({.program = "gzip",
                     .arguments = {"-dc", prefix.path("share/man/man1/" + program + ".1.gz")}});
        ASSERT_EQ(unpacked.exitCode, 0) << program << ": " << unpacked.err;
        const std::string& page = unpacked.out;
        ASSERT_FALSE(page.empty()) << program;
        std::string upper = program;
        std::ranges::transform(upper, upper.begin(),
                               [](unsigned char c) { return std::toupper(c); });
        // The title line comes first, after the comments.
        std::string_view text = page;
        while (text.starts_with(".\\\"") && text.find('\n') != std::string_view::npos)
            text.remove_prefix(text.find('\n') + 1);
        EXPECT_TRUE(text.starts_with(".TH " + upper + " 1 \"" QUELMOR_RELEASE_DATE "\" "))
            << page.substr(0, 120);
        EXPECT_NE(page.find("Quelmor " QUELMOR_VERSION), std::string::npos) << program;
        EXPECT_EQ(page.find('@'), std::string::npos) << program << ": a placeholder was left";
    }
}

// --help tells a user where the launcher looks for its files, and where they
// are for this user in this folder: here the user's settings file, since the
// working folder has none. A control character in a folder's name is shown
// escaped, not acted on by the terminal.
TEST(Programs, TheLaunchersHelpNamesTheFilesInUse)
{
    TempDir work;
    TempDir home;
    std::filesystem::create_directories(home.path("config\x1b[2J/quelmor"));
    home.write("config\x1b[2J/quelmor/distribute.url", "c\nd\nl\n");
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString(home.path("config\x1b[2J")));
    const std::string shown = home.path("config\\x1b[2J");

    const auto result = runTool({.program = QUELMOR_LAUNCHER,
                                 .arguments = {"--help"},
                                 .workingDirectory = work.path(),
                                 .environment = environment});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const std::string& expected : std::vector<std::string>{
             "$XDG_CONFIG_HOME/quelmor/distribute.url", "$XDG_CACHE_HOME/quelmor/images",
             "settings file   " + shown + "/quelmor/distribute.url\n",
             "control file    " + shown + "/quelmor/quelmor.ctl\n"})
        EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
}
