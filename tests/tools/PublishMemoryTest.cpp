// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-publish holds one logo at a time, reads the stations file line by
// line and keeps the control file out of memory: its peak memory stays the
// same however large its logos are and however many stations there are, and
// grows by a few bytes for each logo file.
#include "catalogue/ControlFile.h"
#include "digest/Md5.h"
#include "tools/PublishFixture.h"

#include <QImage>
#include <random>

using namespace quelmor;

namespace {

// What a publish may take at its peak, whatever the catalogue.
constexpr long kPeakLimitKiB = 64 * 1024;

// A picture of noise, which JPEG cannot compress: 2048 by 1800 pixels give a
// file of some 15 MiB at the highest quality, near the launcher's 16 MiB.
std::string noisePicture()
{
    QImage image(2048, 1800, QImage::Format_RGB32);
    std::mt19937 random(20240601);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xff000000u | (random() & 0xffffffu);
    }
    return jpegsamples::encode(image);
}

// The same picture with a comment after its start marker, so that its bytes
// and digest are its own.
std::string numbered(std::string jpeg, int number)
{
    const std::string text = "logo " + std::to_string(number);
    const std::size_t length = text.size() + 2;
    jpeg.insert(2, std::string{'\xff', '\xfe', char(length >> 8), char(length & 0xff)} + text);
    return jpeg;
}

// The program's own peak resident memory in KiB, from the line the measuring
// program prints when the program has ended; -1 when it printed none.
long peakKiB(const std::string& err)
{
    const std::string mark = "peak_memory: peak_kib=";
    const auto at = err.rfind(mark);
    return at == std::string::npos ? -1 : std::stol(err.substr(at + mark.size()));
}

class PublishMemoryTest : public PublishFixture
{
protected:
    // The peak of one run, measured from outside by the measuring program,
    // which stands between: a child counts from its parent's memory as it
    // starts, and that parent is small, where this test holds the files.
    // The run must succeed.
    long peakOf(const std::vector<std::string>& arguments, std::string* out = nullptr) const
    {
        std::vector<std::string> measured = {QUELMOR_PUBLISH_TOOL};
        measured.insert(measured.end(), arguments.begin(), arguments.end());
        const auto run = launch({.program = QUELMOR_PEAK_MEMORY, .arguments = measured});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (out)
            *out = run.out;
        const long peak = peakKiB(run.err);
        EXPECT_GT(peak, 0) << run.err;
        return peak;
    }
};

// What more stations or logo files may add to the peak: well below what
// holding their lines, control file entries or file names would.
constexpr long kGrowthLimitKiB = 4 * 1024;

} // namespace

TEST_F(PublishMemoryTest, PeakMemoryStaysBelowTheLimitWithLargeLogos)
{
#ifdef QUELMOR_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory, not the publisher's, dominates a sanitized run";
#endif
    constexpr int kLogos = 8;
    const std::string picture = noisePicture();
    ASSERT_GT(picture.size(), 12u << 20) << "the logos are meant to be large";
    ASSERT_LT(picture.size(), 16u << 20) << "and within what a launcher takes";
    std::filesystem::create_directory(dir.path("logos"));
    std::string stations;
    for (int number = 1; number <= kLogos; ++number) {
        const std::string name = "logos/" + std::to_string(number) + ".jpg";
        dir.write(name, numbered(picture, number));
        stations += "Large " + std::to_string(number) + "\thttp://x/\t" + name + "\n";
    }
    dir.write("stations.txt", stations);

    // Published anew, then again over the same folder, where every logo is
    // compared with the one already there. The measuring program stands
    // between: a child counts from its parent's memory as it starts, and
    // that parent is small, where this test holds the logos.
    for (const char* pass : {"new", "unchanged"}) {
        const auto run = launch({.program = QUELMOR_PEAK_MEMORY,
                                 .arguments = {QUELMOR_PUBLISH_TOOL, "stations.txt", "out"}});

        const long peak = peakKiB(run.err);
        EXPECT_EQ(run.exitCode, 0) << pass << "\n" << run.err;
        EXPECT_GT(peak, 0) << pass;
        EXPECT_LT(peak, kPeakLimitKiB) << pass << ": " << peak / 1024 << " MiB";
        RecordProperty(std::string("peakMemoryKiB_") + pass, std::to_string(peak));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("out/images")), {}),
              kLogos);
}

// Stations of some 1 KiB each, sharing one logo: 20,000 of them make a
// stations file and a control file of some 20 MiB each, which a publish that
// held either would show at once. The control file is compared piece by piece
// with the one published before, and the stations file's lines cross the
// pieces it is read in.
TEST_F(PublishMemoryTest, PeakMemoryDoesNotGrowWithTheStations)
{
#ifdef QUELMOR_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory, not the publisher's, dominates a sanitized run";
#endif
    constexpr int kFew = 100, kMany = 20000;
    dir.write("red.jpg", red);
    std::vector<Station> expected;
    std::string few, many;
    for (int i = 0; i < kMany; ++i) {
        const std::string name = "Station " + std::to_string(i) + std::string(200, 'n');
        const std::string url =
            "http://streams.example/" + std::to_string(i) + "/" + std::string(800, 'u');
        expected.push_back({name, digestTextOf(red), url});
        (i < kFew ? few : many) += name + "\t" + url + "\tred.jpg\n";
    }
    many = few + many;
    dir.write("few.txt", few);
    dir.write("many.txt", many);

    const long fewPeak = peakOf({"-q", "few.txt", "few"});
    const long manyPeak = peakOf({"-q", "many.txt", "many"});
    std::string summary;
    const long againPeak = peakOf({"many.txt", "many"}, &summary);

    EXPECT_LT(manyPeak - fewPeak, kGrowthLimitKiB) << fewPeak << " KiB, then " << manyPeak;
    EXPECT_LT(againPeak - fewPeak, kGrowthLimitKiB) << fewPeak << " KiB, then " << againPeak;
    EXPECT_EQ(summary, "20000 stations, 0 new logos, control file unchanged\n");
    const auto published = readControlFile(readFile(dir.path("many/quelmor.ctl")));
    EXPECT_EQ(published.size(), expected.size());
    EXPECT_TRUE(published == expected) << "the control file does not read back as written";
    RecordProperty("peakMemoryKiB_100_stations", std::to_string(fewPeak));
    RecordProperty("peakMemoryKiB_20000_stations", std::to_string(manyPeak));
}

// One logo file for each station, each of its own bytes (one small picture
// with a comment of its own): what is kept for each file is a few dozen bytes.
TEST_F(PublishMemoryTest, PeakMemoryGrowsByAFewBytesForEachLogoFile)
{
#ifdef QUELMOR_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory, not the publisher's, dominates a sanitized run";
#endif
    constexpr int kFew = 250, kMany = 5000;
    std::filesystem::create_directory(dir.path("logos"));
    std::string few, many;
    for (int i = 1; i <= kMany; ++i) {
        const std::string name = "logos/" + std::to_string(i) + ".jpg";
        dir.write(name, numbered(red, i));
        (i <= kFew ? few : many) += "Station " + std::to_string(i) + "\thttp://s/\t" + name + "\n";
    }
    many = few + many;
    dir.write("few.txt", few);
    dir.write("many.txt", many);

    const long fewPeak = peakOf({"-q", "few.txt", "few"});
    const long manyPeak = peakOf({"-q", "many.txt", "many"});

    EXPECT_LT(manyPeak - fewPeak, kGrowthLimitKiB / 4) << fewPeak << " KiB, then " << manyPeak;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("many/images")), {}),
              kMany);
    RecordProperty("peakMemoryKiB_250_logos", std::to_string(fewPeak));
    RecordProperty("peakMemoryKiB_5000_logos", std::to_string(manyPeak));
}

// A line is held only up to the longest a station takes: one of 60 MB, which
// the stations file's own limit allows, is measured and refused in the memory
// of a few stations.
TEST_F(PublishMemoryTest, AVastLineIsRefusedWithoutBeingHeld)
{
#ifdef QUELMOR_TOOLS_SANITIZED
    GTEST_SKIP() << "the sanitizer's own memory, not the publisher's, dominates a sanitized run";
#endif
    constexpr std::size_t kVast = 60'000'000;
    dir.write("red.jpg", red);
    dir.write("few.txt", "Red\thttp://r\tred.jpg\n");
    dir.write("vast.txt",
              "Red\thttp://r\tred.jpg\n" + std::string(kVast, 'n') + "\thttp://r\tred.jpg\n");

    const long fewPeak = peakOf({"-q", "few.txt", "few"});
    const auto vast = launch(
        {.program = QUELMOR_PEAK_MEMORY, .arguments = {QUELMOR_PUBLISH_TOOL, "vast.txt", "vast"}});
    const long vastPeak = peakKiB(vast.err);

    EXPECT_EQ(vast.exitCode, 1);
    EXPECT_NE(vast.err.find("quelmor-publish: vast.txt:2: the line is " +
                            std::to_string(kVast + 17) + " bytes long"),
              std::string::npos)
        << vast.err.substr(0, 1000);
    ASSERT_GT(vastPeak, 0) << vast.err.substr(0, 1000);
    EXPECT_LT(vastPeak - fewPeak, kGrowthLimitKiB) << fewPeak << " KiB, then " << vastPeak;
    RecordProperty("peakMemoryKiB_60MB_line", std::to_string(vastPeak));
}
