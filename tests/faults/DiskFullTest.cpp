// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that fills: a limit on the size of the files this process writes
// makes the writes of the control file and of logos fall short.
#include "digest/Md5.h"
#include "faults/FileSizeLimit.h"
#include "faults/Fixture.h"

#include <QBuffer>
#include <QImage>
#include <filesystem>

using namespace quelmor;

namespace {

constexpr std::size_t kRoom = 8192;

class DiskFull : public FaultTest
{
protected:
    // A logo whose file needs more room than the disk has left.
    static Logo largeLogo(QColor colour)
    {
        // A pattern keeps the JPEG from shrinking to a few hundred bytes.
        QImage image(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                               qRgb((x * 37 + y * 11 + colour.red()) % 256,
                                    (x * y + colour.green()) % 256, colour.blue()));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 95);
        return {bytes.toStdString(), digestTextOf(bytes.toStdString())};
    }
};

} // namespace

// A control file that does not fit: what fitted stays, as a control file cut
// off anywhere does, the check fails and the failure message follows; the
// logos already present are untouched.
TEST_F(DiskFull, ControlFileThatDoesNotFitFailsTheCheck)
{
    const Logo a = logo(Qt::red);
    const std::string longName(6000, 'n');
    const std::string control =
        publish({{"A" + longName, "ua", Qt::red}, {"B" + longName, "ub", Qt::green}});
    ASSERT_GT(control.size(), kRoom);
    writeServerSettings(1, 3, "Full");
    work.write("quelmor.ctl", "Old\r\n" + a.digest + " uo\r\n");
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + a.fileName(), a.bytes);
    // The stored control file stays: a received one that did not fit is no
    // control file.
    const FolderContents expectedWork = workFolder();
    const FolderContents cacheBefore = cache();

    {
        const FileSizeLimit limit(kRoom);
        ASSERT_TRUE(limit.isSet());
        start();
    }

    EXPECT_EQ(workFolder(), expectedWork);
    EXPECT_EQ(cache(), cacheBefore);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(failureShown());
    EXPECT_TRUE(stations().empty());
    EXPECT_EQ(statusText(), QStringLiteral("Update Complete"));
}

// Logos that do not fit leave nothing under their names or beside them, the
// ones that fit are stored, a present logo larger than the room left and the
// current control file are untouched, and the next start with room to spare
// fetches what is missing.
TEST_F(DiskFull, LogosThatDoNotFitLeaveNothingBehind)
{
    const Logo small1 = logo(Qt::red), large = largeLogo(Qt::green), small2 = logo(Qt::blue),
               present = largeLogo(Qt::yellow);
    ASSERT_LT(small1.bytes.size(), kRoom);
    ASSERT_LT(small2.bytes.size(), kRoom);
    ASSERT_GT(large.bytes.size(), kRoom);
    ASSERT_GT(present.bytes.size(), kRoom);
    ASSERT_NE(large.digest, present.digest);
    const std::string control = "Small1\r\n" + small1.digest + " u1\r\nLarge\r\n" + large.digest +
                                " u2\r\nSmall2\r\n" + small2.digest + " u3\r\nPresent\r\n" +
                                present.digest + " u4\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", digestTextOf(control));
    for (const Logo* served : {&small1, &large, &small2, &present})
        server.put(served->urlPath(), served->bytes);
    writeServerSettings(1, 4, "Full");
    work.write("quelmor.ctl", control);
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + present.fileName(), present.bytes);
    const FolderContents workBefore = workFolder();

    {
        const FileSizeLimit limit(kRoom);
        ASSERT_TRUE(limit.isSet());
        start();
    }

    EXPECT_EQ(cache(), (FolderContents{{small1.fileName(), small1.bytes},
                                       {small2.fileName(), small2.bytes},
                                       {present.fileName(), present.bytes}}));
    EXPECT_EQ(workFolder(), workBefore);
    EXPECT_EQ(shownStations(), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(failureShown());

    const auto before = server.requests().size();
    updateAgain();
    EXPECT_EQ(
        std::vector<std::string>(server.requests().begin() + long(before), server.requests().end()),
        (std::vector<std::string>{"/quelmor.dig", large.urlPath()}));
    EXPECT_EQ(readFile(logoPath(large.digest)), large.bytes);
}
