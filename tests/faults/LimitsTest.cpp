// SPDX-License-Identifier: GPL-3.0-or-later
// Servers and catalogues that ask for more than any real one: bodies without
// end, framing lines without end, pictures and names far larger than a logo
// and a status line can show, and grids larger than any screen. Each start
// ends, leaves nothing behind, and keeps the whole process (server included)
// below the peak memory limit.
#include "catalogue/ControlFile.h"
#include "catalogue/HeldLogos.h"
#include "catalogue/LogoCache.h"
#include "digest/Md5.h"
#include "faults/Fixture.h"
#include "support/linux/JpegSamples.h"
#include "support/linux/PeakMemory.h"
#include "ui/MainWindow.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>

using namespace quelmor;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Bytes that a client may take beyond its limit before it stops reading: what
// the sockets between the two hold.
constexpr qint64 kInFlight = 8 * kMiB;

class Limits : public FaultTest
{
protected:
    void SetUp() override
    {
        FaultTest::SetUp();
        ASSERT_TRUE(peak_.isMeasuring()) << "this system cannot reset the peak memory";
    }

    void TearDown() override
    {
        const double peak = peak_.mebibytes();
        RecordProperty("peakMemoryMiB", std::to_string(peak));
        EXPECT_LT(peak, kPeakMemoryLimitMiB);
        FaultTest::TearDown();
    }

    // Lets every logo in view paint, as a shown window does.
    void paintEveryLogoInView()
    {
        window->repaint();
        QCoreApplication::processEvents();
    }

    // A JPEG of noise, which does not compress: some MiB for a picture of
    // this size.
    static std::string noise(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 100);
        return bytes.toStdString();
    }

    // The JPEG file made about `size` bytes long by comment segments after
    // its start marker, which a reader skips.
    static std::string padded(const std::string& jpeg, std::size_t size)
    {
        std::string bytes;
        bytes.reserve(size);
        bytes.append(jpeg, 0, 2);
        for (std::size_t left = size - jpeg.size(); left >= 4;) {
            const std::size_t length = std::min<std::size_t>(left - 2, 0xffff);
            bytes += "\xff\xfe";
            bytes += char(length >> 8);
            bytes += char(length & 0xff);
            bytes.append(length - 2, 'c');
            left -= length + 2;
        }
        return bytes.append(jpeg, 2);
    }

    // A catalogue whose control file is served as given; the digest text
    // names `control`.
    void serveControlFile(const std::string& control, const CatalogueServer::Response& response)
    {
        server.put("/quelmor.dig", digestTextOf(control));
        server.put("/quelmor.ctl", response);
    }

private:
    PeakMemory peak_;
};

struct EndlessResponse
{
    const char* name;
    std::string header;
    std::string filler;
};

void PrintTo(const EndlessResponse& response, std::ostream* out)
{
    *out << response.name;
}

const EndlessResponse kEndlessResponses[] = {
    {"DeclaresAGibibyte", "HTTP/1.0 200 OK\r\nContent-Length: 1073741824\r\n\r\n", "control "},
    {"UntilTheConnectionCloses", "HTTP/1.0 200 OK\r\n\r\n", "control "},
    {"InChunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
     "10000\r\n" + std::string(0x10000, 'c') + "\r\n"},
    {"ChunkExtensionWithoutEnd",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;ext=", "aaaaaaaa"},
    {"ChunkSizeOfEndlessZeros", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
     "00000000"},
    {"TrailerWithoutEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n",
     "X-Trailer: aaaaaaaaaaaaaaaa\r\n"},
};

class EndlessControlFile : public Limits, public ::testing::WithParamInterface<EndlessResponse>
{};

class EndlessLogo : public Limits, public ::testing::WithParamInterface<EndlessResponse>
{};

} // namespace

// A control file without end is cut off at its limit or at its broken
// framing; the stored control file stays as it was and nothing is left beside it.
TEST_P(EndlessControlFile, EndsTheTransferAndLeavesNothingBehind)
{
    const EndlessResponse& response = GetParam();
    const std::string control = publish({{"A", "ua", Qt::red}});
    CatalogueServer::Response endless = rawResponse(response.header);
    endless.endless = response.filler;
    serveControlFile(control, endless);
    writeServerSettings(1, 3, "Endless");
    work.write("quelmor.ctl", "Old\r\n" + std::string(32, 'a') + " u\r\n");
    const FolderContents workBefore = workFolder();

    start();

    EXPECT_EQ(workFolder(), workBefore);
    EXPECT_LT(server.endlessBytesSent(), qint64(kMaxControlFileSize) + kInFlight);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(cache().entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Responses, EndlessControlFile, ::testing::ValuesIn(kEndlessResponses),
                         ByName());

// A logo without end is cut off likewise; the other logos are stored and shown.
TEST_P(EndlessLogo, EndsTheTransferAndLeavesNothingBehind)
{
    const EndlessResponse& response = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    CatalogueServer::Response endless = rawResponse(response.header);
    endless.endless = response.filler;
    server.put(b.urlPath(), endless);
    writeServerSettings(1, 3, "Endless");

    start();

    EXPECT_EQ(cache(), (FolderContents{{a.fileName(), a.bytes}, {c.fileName(), c.bytes}}));
    EXPECT_LT(server.endlessBytesSent(), qint64(LogoCache::kMaxLogoSize) + kInFlight);
    EXPECT_EQ(shownStations(), (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Responses, EndlessLogo, ::testing::ValuesIn(kEndlessResponses), ByName());

// Sixteen logos whose headers each declare 5790 by 5790 pixels: only the
// 192 by 64 pixels each cell shows are decoded.
TEST_F(Limits, LogosDeclaringHugePicturesAreDecodedOnlyAsFarAsShown)
{
    std::string control;
    for (int i = 0; i < 16; ++i) {
        // A file of a few hundred bytes that asks to be decoded into 134 MB.
        const std::string huge =
            jpegsamples::declaringSize(jpeg(QColor::fromHsv(i * 22, 200, 200), 16, 16), 5790, 5790);
        ASSERT_FALSE(huge.empty());
        const std::string digest = digestTextOf(huge);
        server.put("/logos/" + digest + ".jpg", huge);
        control += "S" + std::to_string(i) + "\r\n" + digest + " u\r\n";
    }
    serveControlFile(control, {200, "OK", control});
    writeServerSettings(4, 4, "Huge");

    start();
    paintEveryLogoInView();

    EXPECT_EQ(shownStations(4).size(), 16u);
    EXPECT_TRUE(boxes.shown().empty());
}

// Forty stations share one logo of some MiB: its bytes are held, and its
// pixels decoded, once.
TEST_F(Limits, AShareLogoIsHeldOnce)
{
    const std::string shared = noise(2000, 1400);
    ASSERT_GT(shared.size(), std::size_t(4 * kMiB));
    ASSERT_LT(shared.size(), std::size_t(LogoCache::kMaxLogoSize));
    const std::string digest = digestTextOf(shared);
    server.put("/logos/" + digest + ".jpg", shared);
    std::string control;
    for (int i = 0; i < 40; ++i)
        control += "S" + std::to_string(i) + "\r\n" + digest + " u\r\n";
    serveControlFile(control, {200, "OK", control});
    writeServerSettings(4, 10, "Shared");

    start();
    paintEveryLogoInView();

    EXPECT_EQ(shownStations(4).size(), 40u);
    EXPECT_EQ(
        std::count(server.requests().begin(), server.requests().end(), "/logos/" + digest + ".jpg"),
        1);
}

// Logos the cache cannot take are held in memory only as far as their bound,
// which the logos received at once share: past it a station gets its tile,
// and a logo that still fits is held. A logo that did not fit is not fetched
// again for a station that shares it.
TEST_F(Limits, LogosHeldInMemoryStayWithinTheirBound)
{
    program.write("images", "not a folder");
    // Two of these fit in the bound, a third does not.
    const std::size_t large = HeldLogos::kMaxTotal * 11 / 32;
    ASSERT_LT(large, std::size_t(LogoCache::kMaxLogoSize));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    std::vector<std::string> digests;
    std::string control;
    for (const QColor& colour : colours) {
        std::string logo = colour == Qt::yellow ? jpeg(colour) : padded(jpeg(colour), large);
        digests.push_back(digestTextOf(logo));
        server.put("/logos/" + digests.back() + ".jpg", std::move(logo));
        control += "S" + std::to_string(digests.size()) + "\r\n" + digests.back() + " u\r\n";
    }
    control += "Shares the third\r\n" + digests[2] + " u\r\n";
    serveControlFile(control, {200, "OK", control});
    writeServerSettings(1, 5, "Held");

    start();
    paintEveryLogoInView();

    // The large logos arrive side by side: two of them, whichever took the
    // room first, are held, and the small one besides.
    const std::vector<std::size_t> shown = shownStations();
    const auto isShown = [&](std::size_t station) {
        return std::find(shown.begin(), shown.end(), station) != shown.end();
    };
    EXPECT_EQ(int(isShown(0)) + int(isShown(1)) + int(isShown(2)), 2)
        << ::testing::PrintToString(shown);
    EXPECT_TRUE(isShown(3));
    EXPECT_EQ(isShown(4), isShown(2));
    for (const std::string& digest : digests)
        EXPECT_EQ(std::count(server.requests().begin(), server.requests().end(),
                             "/logos/" + digest + ".jpg"),
                  1);
    EXPECT_TRUE(boxes.shown().empty());
}

// A station name of many MiB is shown only as far as the status line can show it.
TEST_F(Limits, AHugeStationNameIsShownOnlyAsFarAsTheLabelShowsIt)
{
    const std::size_t nameLength = 16 * kMiB;
    std::string control =
        "Radio " + std::string(nameLength, 'n') + "\r\n" + std::string(32, 'f') + " u\r\n";
    server.put("/quelmor.dig", digestTextOf(control));
    server.put("/quelmor.ctl", std::move(control));
    writeServerSettings(1, 1, "Long name");

    start();

    ASSERT_EQ(stations().size(), 1u);
    EXPECT_EQ(stations()[0].name.size(), 6 + nameLength);
    EXPECT_TRUE(stations()[0].name.starts_with("Radio nnn"));
    EXPECT_EQ(statusText(), QStringLiteral("Update Complete"));
}

// A grid of more columns and rows than any screen: the window stays within
// the screen and the grid scrolls.
TEST_F(Limits, AGridLargerThanTheScreenScrollsInAWindowThatFits)
{
    publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}});
    for (const auto& [columns, rows] : {std::pair{1000, 1000}, std::pair{2147483647, 2147483647}}) {
        SCOPED_TRACE(columns);
        writeServerSettings(columns, rows, "Huge grid");
        start();
        paintEveryLogoInView();
        const QSize screen = window->screen()->availableGeometry().size();
        EXPECT_LE(window->width(), screen.width());
        EXPECT_LE(window->height(), screen.height());
        EXPECT_EQ(shownStations(columns), (std::vector<std::size_t>{0, 1}));
    }
}
