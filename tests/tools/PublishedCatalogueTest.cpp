// SPDX-License-Identifier: GPL-3.0-or-later
// What quelmor-publish makes, served as it is by a web server, is what a
// launcher fetches, trusts and lays out.
#include "digest/Md5.h"
#include "support/linux/LauncherFixture.h"
#include "support/linux/WindowStart.h"
#include "ui/MainWindow.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QProcess>
#include <QStringList>
#include <filesystem>

using namespace quelmor;

namespace {

class PublishedCatalogueTest : public LauncherFixture
{
protected:
    // Publishes the stations with quelmor-publish and serves everything it
    // wrote, under the same names, from the server's root.
    void publishAndServe(const std::string& stations, const std::vector<std::string>& options)
    {
        source.write("stations.txt", stations);
        QStringList arguments = {QString::fromStdString(source.path("stations.txt")),
                                 QString::fromStdString(site.path()), QStringLiteral("--base-url"),
                                 QString::fromStdString(server.url("/"))};
        for (const auto& option : options)
            arguments << QString::fromStdString(option);
        QProcess tool;
        tool.start(QStringLiteral(QUELMOR_PUBLISH_TOOL), arguments);
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

        server.putFolder(site.path());
        // A user is handed distribute.url and puts it in the launcher's working folder.
        writeSettings(readFile(site.path("distribute.url")));
    }

    TempDir source;
    TempDir site;
};

} // namespace

TEST_F(PublishedCatalogueTest, LauncherShowsEveryStationOfAPublishedCatalogue)
{
    source.write("red.jpg", jpeg(Qt::red));
    source.write("green.jpg", jpeg(Qt::green));
    source.write("blue.jpg", jpeg(Qt::blue));
    publishAndServe("# name, stream, logo\n"
                    "Radio Red\thttp://streams.example/red with space.mp3\tred.jpg\n"
                    "Grün \"FM\"\thttp://streams.example/\"green\"\tgreen.jpg\n"
                    "Silent\t\tblue.jpg\n",
                    {"--columns", "2", "--caption", "Démo stations"});

    MainWindow window(locations());
    ASSERT_TRUE(runStart(window));

    const std::string red = digestTextOf(jpeg(Qt::red)), green = digestTextOf(jpeg(Qt::green)),
                      blue = digestTextOf(jpeg(Qt::blue));
    const std::vector<Station> expected = {
        {"Radio Red", red, "http://streams.example/red with space.mp3"},
        {"Grün \"FM\"", green, "http://streams.example/\"green\""},
        {"Silent", blue, ""},
    };
    EXPECT_EQ(window.stations(), expected);
    for (const Station& station : expected)
        EXPECT_EQ(readFile(logoPath(station.logoDigest)),
                  readFile(site.path("images/" + station.logoDigest + ".jpg")));
    EXPECT_EQ(statusLabelOf(window).text(), QStringLiteral("Update Complete"));
    EXPECT_TRUE(boxes.shown().empty());

    // Two columns, and as many rows as three stations fill.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Démo stations"));
    EXPECT_EQ(window.size(), QSize(2 * 195 + 4, 2 * 67 + 4));
    const auto* model = window.findChild<StationView*>()->stationModel();
    EXPECT_TRUE(model->hasLogo(0) && model->hasLogo(1) && model->hasLogo(2));
}
