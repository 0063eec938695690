// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/CatalogueLocations.h"

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace quelmor;

namespace {

// A working folder (made current), a program folder, a home folder, and a
// stand-in for the write permission: tests run as root, who may write anywhere.
class CatalogueLocationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(work.path());
        surroundings.programFolder = program.path();
        surroundings.home = home.path();
    }
    void TearDown() override { std::filesystem::current_path(previousFolder_); }

    CatalogueLocations locate() const
    {
        return locateCatalogue(
            surroundings, [this](const std::string& folder) { return writable.contains(folder); });
    }

    void writeUserSettings(const std::string& configHome) const
    {
        std::filesystem::create_directories(configHome + "/quelmor");
        std::ofstream(configHome + "/quelmor/distribute.url") << "c\nd\nl\n";
    }

    TempDir work;
    TempDir program;
    TempDir home;
    Surroundings surroundings;
    std::set<std::string> writable;

private:
    std::filesystem::path previousFolder_;
};

} // namespace

TEST_F(CatalogueLocationsTest, LogosStayBesideAProgramTheUserMayWriteBeside)
{
    writable = {program.path()};
    EXPECT_EQ(locate().logoFolder, program.path() + "/images");

    // Once images/ exists, it is that folder the user must be able to write.
    std::filesystem::create_directory(program.path("images"));
    EXPECT_EQ(locate().logoFolder, home.path() + "/.cache/quelmor/images");
    writable = {program.path("images")};
    EXPECT_EQ(locate().logoFolder, program.path() + "/images");
}

TEST_F(CatalogueLocationsTest, AnInstalledProgramCachesLogosInTheUsersCacheFolder)
{
    struct Case
    {
        std::string cacheHome;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"", home.path() + "/.cache/quelmor/images"},
        {home.path("elsewhere"), home.path("elsewhere") + "/quelmor/images"},
        // A relative XDG variable is ignored.
        {"relative/cache", home.path() + "/.cache/quelmor/images"},
    };
    for (const auto& c : cases) {
        surroundings.cacheHome = c.cacheHome;
        EXPECT_EQ(locate().logoFolder, c.expected) << "XDG_CACHE_HOME=" << c.cacheHome;
    }

    // Without any home folder there is nowhere else: beside the program, and
    // the start reports what cannot be written.
    surroundings.cacheHome.clear();
    surroundings.home.clear();
    EXPECT_EQ(locate().logoFolder, program.path() + "/images");
}

TEST_F(CatalogueLocationsTest, TheWorkingFoldersSettingsFileComesFirst)
{
    writeUserSettings(home.path() + "/.config");
    work.write("distribute.url", "c\nd\nl\n");
    const auto locations = locate();
    EXPECT_EQ(locations.settingsFile, "./distribute.url");
    EXPECT_EQ(locations.controlFile, "quelmor.ctl");
}

TEST_F(CatalogueLocationsTest, OtherwiseTheUsersSettingsFileWithTheControlFileBesideIt)
{
    writeUserSettings(home.path() + "/.config");
    auto locations = locate();
    EXPECT_EQ(locations.settingsFile, home.path() + "/.config/quelmor/distribute.url");
    EXPECT_EQ(locations.controlFile, home.path() + "/.config/quelmor/quelmor.ctl");

    const std::string configHome = home.path("elsewhere");
    writeUserSettings(configHome);
    surroundings.configHome = configHome;
    locations = locate();
    EXPECT_EQ(locations.settingsFile, configHome + "/quelmor/distribute.url");
    EXPECT_EQ(locations.controlFile, configHome + "/quelmor/quelmor.ctl");
}

TEST_F(CatalogueLocationsTest, WithNoSettingsFileAnywhereTheWorkingFoldersNamesStand)
{
    // The start then fails on ./distribute.url, as it always did.
    std::filesystem::create_directories(home.path(".config/quelmor/distribute.url"));
    const auto locations = locate();
    EXPECT_EQ(locations.settingsFile, "./distribute.url");
    EXPECT_EQ(locations.controlFile, "quelmor.ctl");
}

TEST_F(CatalogueLocationsTest, OnWindowsTheUsersFilesAreInTheApplicationDataFolders)
{
    surroundings = {};
    surroundings.convention = Surroundings::Convention::Windows;
    surroundings.programFolder = program.path();
    surroundings.appData = "C:\\Users\\u\\AppData\\Roaming";
    surroundings.localAppData = "C:\\Users\\u\\AppData\\Local";
    EXPECT_EQ(userDistributionSettingsFile(surroundings),
              "C:\\Users\\u\\AppData\\Roaming\\Quelmor\\distribute.url");
    EXPECT_EQ(userPlayerConfigFile(surroundings),
              "C:\\Users\\u\\AppData\\Roaming\\Quelmor\\quelmor.conf");

    // A program folder the user may write keeps the logos; else the local
    // application data folder has them.
    writable = {program.path()};
    auto locations = locate();
    EXPECT_EQ(locations.logoFolder, program.path() + "\\images");
    EXPECT_EQ(locations.settingsFile, "./distribute.url");
    EXPECT_EQ(locations.settingsSearched,
              (std::vector<std::string>{
                  "./distribute.url", "C:\\Users\\u\\AppData\\Roaming\\Quelmor\\distribute.url"}));
    writable.clear();
    EXPECT_EQ(locate().logoFolder, "C:\\Users\\u\\AppData\\Local\\Quelmor\\images");

    // Folders that are no absolute paths are none: a relative one would land
    // wherever the program was started.
    for (const char* folder : {"", "AppData", "\\AppData", "C:AppData"}) {
        surroundings.appData = surroundings.localAppData = folder;
        EXPECT_EQ(userDistributionSettingsFile(surroundings), std::nullopt) << folder;
        EXPECT_EQ(locate().logoFolder, program.path() + "\\images") << folder;
    }
    surroundings.appData = "\\\\server\\home\\u";
    EXPECT_EQ(userDistributionSettingsFile(surroundings),
              "\\\\server\\home\\u\\Quelmor\\distribute.url");

#ifdef _WIN32
    // The user's settings file, with the control file beside it.
    surroundings.appData = home.path();
    std::filesystem::create_directories(home.path("Quelmor"));
    home.write("Quelmor/distribute.url", "c\nd\nl\n");
    locations = locate();
    EXPECT_EQ(locations.settingsFile, home.path() + "\\Quelmor\\distribute.url");
    EXPECT_EQ(locations.controlFile, home.path() + "\\Quelmor\\quelmor.ctl");
#endif
}

TEST_F(CatalogueLocationsTest, AStartWithoutSettingsSaysWhereTheyWereLookedFor)
{
    CatalogueLocations locations;
    locations.settingsSearched.push_back("/home/u/.config/quelmor/distribute.url");
    EXPECT_EQ(missingSettingsLines(locations),
              (std::vector<std::string>{
                  "no settings file: none at ./distribute.url or "
                  "/home/u/.config/quelmor/distribute.url",
                  "install the publisher's distribute.url as "
                  "/home/u/.config/quelmor/distribute.url with: quelmor --install-settings "
                  "FILE-OR-ADDRESS"}));
}
