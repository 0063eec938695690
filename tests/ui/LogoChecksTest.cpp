// SPDX-License-Identifier: GPL-3.0-or-later
// What the logo checks decode with the checks, and what they tell of it.
#include "ui/LogoChecks.h"

#include "digest/Md5.h"
#include "support/TempDir.h"
#include "support/linux/JpegSamples.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace quelmor;
namespace js = jpegsamples;

namespace {

// Stations 0 and 3 share logo X, station 1 has logo Y, station 2 a logo that
// is no JPEG and station 4 one whose file is missing.
class FourLogos : public ::testing::Test
{
protected:
    FourLogos()
    {
        std::filesystem::create_directories(folder.path("images"));
        for (const std::string* logo : {&x, &y, &notJpeg})
            folder.write("images/" + digestTextOf(*logo) + ".jpg", *logo);
        stations = {{"X", digestTextOf(x), "u"},
                    {"Y", digestTextOf(y), "u"},
                    {"Not a JPEG", digestTextOf(notJpeg), "u"},
                    {"X again", digestTextOf(x), "u"},
                    {"Missing", std::string(32, 'f'), "u"}};
    }

    // The digest texts of the images that came with the checks, and the
    // stations they showed with a logo.
    std::pair<std::set<std::string>, std::vector<std::size_t>>
    check(LogoChecks::DecodedFirst decodedFirst)
    {
        LogoChecks checks(stations, LogoCache(folder.path("images")), nullptr,
                          std::move(decodedFirst));
        std::set<std::string> imaged;
        std::vector<std::size_t> withLogo;
        bool finished = false;
        QObject::connect(&checks, &LogoChecks::imagesMade,
                         [&](const std::vector<LogoImage>& images) {
                             for (const LogoImage& image : images) {
                                 EXPECT_FALSE(image.image.isNull()) << image.digest;
                                 imaged.insert(image.digest);
                             }
                         });
        QObject::connect(&checks, &LogoChecks::checked,
                         [&](std::size_t, const std::vector<std::size_t>& shown) {
                             withLogo.insert(withLogo.end(), shown.begin(), shown.end());
                         });
        QObject::connect(&checks, &LogoChecks::finished, [&] { finished = true; });
        checks.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
        return {imaged, withLogo};
    }

    TempDir folder;
    const std::string x = js::solid(192, 64, Qt::red);
    const std::string y = js::solid(192, 64, Qt::green);
    const std::string notJpeg = "GIF89a";
    std::vector<Station> stations;
};

// Only the logos of the stations whose cells show first are decoded; a logo
// shared with such a station is decoded for it, though the station that
// first names it shows later.
TEST_F(FourLogos, DecodesTheLogosOfTheFirstCellsWithTheirChecks)
{
    struct Case
    {
        const char* name;
        LogoChecks::DecodedFirst decodedFirst;
        std::set<std::string> imaged;
    };
    const Case cases[] = {
        {"none", [](std::size_t) { return false; }, {}},
        {"the first", [](std::size_t station) { return station == 0; }, {digestTextOf(x)}},
        {"a later station sharing the first one's logo",
         [](std::size_t station) { return station == 3; },
         {digestTextOf(x)}},
        {"every one", [](std::size_t) { return true; }, {digestTextOf(x), digestTextOf(y)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [imaged, withLogo] = check(c.decodedFirst);
        EXPECT_EQ(imaged, c.imaged);
        // Decoded or not, the verdicts are the same.
        EXPECT_EQ(withLogo, (std::vector<std::size_t>{0, 1, 3}));
    }
}

} // namespace
