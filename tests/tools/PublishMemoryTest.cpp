// SPDX-License-Identifier: GPL-3.0-or-later
// quelmor-publish holds one logo at a time: its peak memory stays the same
// however many logos a catalogue has, and however large they are.
#include "tools/PublishFixture.h"

#include <QImage>
#include <random>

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

using PublishMemoryTest = PublishFixture;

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
