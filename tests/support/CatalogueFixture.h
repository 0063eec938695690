// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/LogoCache.h"
#include "support/CatalogueServer.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

// A station as a test's server serves it, with its logo's bytes.
struct ServedStation
{
    std::string name;
    std::string url;
    std::string logo;
};

// A working folder (the current folder during the test), a program folder and
// a web server for one launcher's catalogue.
class CatalogueFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Bytes that stand for a logo, different for each name; the update takes
    // a logo by its digest text alone, never looking into it.
    static std::string logo(std::string_view name);

    void writeSettings(const std::string& text) const;
    // Settings pointing at the server's /quelmor.ctl, /quelmor.dig and /logos/.
    void writeServerSettings(int columns, int rows, const std::string& caption) const;

    // Serves a catalogue of these stations: control file, digest text, logos.
    // Returns the control file's text.
    std::string publish(const std::vector<ServedStation>& stations);

    std::string readFile(const std::string& path) const { return fileContents(path); }
    std::string logoPath(const std::string& digest) const;

    // The launcher's files in this test's folders: distribute.url and
    // quelmor.ctl in the working folder, the logos in the program folder.
    quelmor::CatalogueLocations locations() const;
    quelmor::LogoCache logoCache() const { return quelmor::LogoCache(locations().logoFolder); }

    TempDir work;
    TempDir program;
    CatalogueServer server;

private:
    std::filesystem::path previousFolder_;
};
