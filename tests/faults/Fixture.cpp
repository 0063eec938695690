// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/Fixture.h"

#include "catalogue/CatalogueUpdate.h"
#include "catalogue/DistributionSettings.h"
#include "digest/Md5.h"
#include "support/UpdateRun.h"
#include "support/linux/WindowStart.h"
#include "ui/GridMetrics.h"
#include "ui/MainWindow.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <algorithm>

using namespace quelmor;

namespace {

// Long enough for a loaded machine running the sanitizer build, where the
// million-station catalogue alone takes some 40 s to make and load; every other
// start here ends within a few seconds when the launcher behaves.
constexpr std::chrono::seconds kPatience{90};

} // namespace

// Prepares, runs and inspects launcher starts for the fault tests. SetUp() arms a watchdog on top
// of the base fixture, a test then fills the server and the disk, and start() or updateAgain()
// runs against them. start() leaves its window in `window`, which statusText() needs and
// shownStations() reads, so both come after it. The free functions build canned responses and sort
// a server's request log.
CatalogueServer::Response rawResponse(std::string bytes, bool keepOpen)
{
    CatalogueServer::Response response;
    response.raw = std::move(bytes);
    response.keepOpen = keepOpen;
    return response;
}

std::string responseHeader(const std::string& fields)
{
    // With no fields the two line ends meet and form the empty line. A field without its own CR LF
    // would use up the last one and leave the headers open.
    return "HTTP/1.0 200 OK\r\n" + fields + "\r\n";
}

void FaultTest::SetUp()
{
    LauncherFixture::SetUp();
    watchdog_ = std::make_unique<HangWatchdog>(kPatience, [this] {
        ADD_FAILURE() << "the start hung";
        if (window)
            window->close();
        QCoreApplication::exit(1);
    });
}

void FaultTest::TearDown()
{
    watchdog_.reset();
    LauncherFixture::TearDown();
}

Logo FaultTest::logo(QColor colour)
{
    Logo result{jpeg(colour), {}};
    result.digest = digestTextOf(result.bytes);
    return result;
}

void FaultTest::start()
{
    // On a second call the new window is built before the old one is destroyed.
    window = std::make_unique<MainWindow>(locations());
    // The watchdog ends a start that hangs; this only keeps a test from
    // waiting for ever should even that fail.
    ASSERT_TRUE(runStart(*window, 2 * kPatience));
}

void FaultTest::updateAgain()
{
    const CatalogueLocations where = locations();
    UpdateRecord record;
    CatalogueUpdate update(readDistributionSettings(where.settingsFile), where.controlFile,
                           logoCache(), record);
    runUpdate(update, record);
}

std::vector<std::size_t> FaultTest::shownStations(std::int64_t columns) const
{
    std::vector<std::size_t> shown;
    if (!window)
        return shown;
    const StationView& view = *window->findChild<StationView*>();
    const StationModel* model = view.stationModel();
    for (std::size_t i = 0; model && i < model->stations().size(); ++i) {
        if (!model->hasLogo(i))
            continue;
        // The view puts each logo in its station's cell.
        const QRect cell = view.visualRect(model->indexOf(i));
        // visualRect() counts from the visible corner, so the scroll offsets are added to get the
        // place in the whole grid.
        const QPoint scrolled(view.horizontalScrollBar()->value(),
                              view.verticalScrollBar()->value());
        // With 4 columns, station 6 must lie in row 1, column 2: 1 * 4 + 2 = 6. The 64-bit types
        // keep the product from overflowing when a test asks for 2147483647 columns.
        const std::int64_t row = (cell.y() + scrolled.y()) / GridGeometry::kCellHeight;
        const std::int64_t column = (cell.x() + scrolled.x()) / GridGeometry::kCellWidth;
        EXPECT_EQ(std::size_t(row * columns + column), i);
        shown.push_back(i);
    }
    return shown;
}

bool FaultTest::failureShown() const
{
    return std::any_of(boxes.shown().begin(), boxes.shown().end(), [](const ModalBoxes::Box& box) {
        return box.text == QStringLiteral("Unable to get control file from server. Please try "
                                          "again in a few minutes.");
    });
}

QString FaultTest::statusText() const
{
    return statusLabelOf(*window).text();
}

int FaultTest::runProgram(MainWindow& form)
{
    programRunning_ = true;
    form.show();
    // The watchdog's exit(1) ends this loop too, so a hang can come back as code 1.
    const int code = QCoreApplication::exec();
    programRunning_ = false;
    return code;
}

std::vector<std::string> sortedRequests(const CatalogueServer& server)
{
    // Sorting a copy keeps the server's own order intact. Duplicates stay, so a path fetched twice
    // is still seen twice.
    std::vector<std::string> requests = server.requests();
    std::sort(requests.begin(), requests.end());
    return requests;
}
