// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/CatalogueFixture.h"

#include "digest/Md5.h"

using namespace quelmor;

// Gives a catalogue test its own current folder and a web server with a catalogue that agrees with
// itself. writeServerSettings names the same three server paths that publish fills, so a change to
// one needs the same change in the other.
void CatalogueFixture::SetUp()
{
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
}

void CatalogueFixture::TearDown()
{
    // Leaves the working folder before the destructor of `work` removes it.
    std::filesystem::current_path(previousFolder_);
}

std::string CatalogueFixture::logo(std::string_view name)
{
    // JPEG's start and end markers around the name, as a logo file has them.
    return "\xff\xd8 logo of " + std::string(name) + " \xff\xd9";
}

void CatalogueFixture::writeSettings(const std::string& text) const
{
    work.write("distribute.url", text);
}

void CatalogueFixture::writeServerSettings(int columns, int rows, const std::string& caption) const
{
    writeSettings(server.url("/quelmor.ctl") + "\r\n" + server.url("/quelmor.dig") + "\r\n" +
                  server.url("/logos/") + "\r\n" + std::to_string(columns) + "\r\n" +
                  std::to_string(rows) + "\r\n" + caption + "\r\n");
}

std::string CatalogueFixture::publish(const std::vector<ServedStation>& stations)
{
    std::string control;
    for (const auto& station : stations) {
        const std::string digest = digestTextOf(station.logo);
        server.put("/logos/" + digest + ".jpg", station.logo);
        // Two lines per station: the name, then digest, space and address. The digest also names
        // the logo's file on the server.
        control += station.name + "\r\n" + digest + " " + station.url + "\r\n";
    }
    server.put("/quelmor.ctl", control);
    // Taken over the finished text, CR LFs included.
    server.put("/quelmor.dig", digestTextOf(control) + "\r\n");
    return control;
}

std::string CatalogueFixture::logoPath(const std::string& digest) const
{
    return program.path("images/" + digest + ".jpg");
}

CatalogueLocations CatalogueFixture::locations() const
{
    return CatalogueLocations::forProgramIn(program.path());
}
