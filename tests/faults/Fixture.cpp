#include "faults/Fixture.h"

#include "catalogue/CatalogueUpdater.h"
#include "catalogue/DistributionSettings.h"
#include "core/Termination.h"
#include "digest/Md5.h"
#include "support/WindowStart.h"
#include "ui/LogoGrid.h"
#include "ui/LogoWidget.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <algorithm>

using namespace quelmor;

namespace {

// Long enough for a loaded machine running the sanitizer build; every start
// here ends within a few seconds when the launcher behaves.
constexpr std::chrono::seconds kPatience{40};

} // namespace

CatalogueServer::Answer rawAnswer(std::string bytes, bool keepOpen)
{
    CatalogueServer::Answer answer;
    answer.raw = std::move(bytes);
    answer.keepOpen = keepOpen;
    return answer;
}

std::string answerHeader(const std::string& fields)
{
    return "HTTP/1.0 200 OK\r\n" + fields + "\r\n";
}

void FaultTest::SetUp()
{
    LauncherFixture::SetUp();
    watchdog_ = std::make_unique<HangWatchdog>(kPatience, [this] {
        ADD_FAILURE() << "the start hung";
        Termination::instance().request();
        if (programRunning_)
            QCoreApplication::quit();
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
    window = std::make_unique<MainWindow>(locations());
    // The watchdog ends a start that hangs; this only keeps a test from
    // waiting for ever should even that fail.
    ASSERT_TRUE(runStart(*window, 2 * kPatience));
}

void FaultTest::updateAgain()
{
    const CatalogueLocations where = locations();
    CatalogueUpdater(readDistributionSettings(where.settingsFile), where.controlFile, logoCache())
        .run();
}

std::vector<std::size_t> FaultTest::shownStations(std::int64_t columns) const
{
    std::vector<std::size_t> shown;
    if (!window)
        return shown;
    for (const LogoWidget* logo : window->findChild<LogoGrid*>()->logos()) {
        const std::int64_t row = (logo->y() - LogoGrid::kMargin) / LogoGrid::kCellHeight;
        const std::int64_t column = (logo->x() - LogoGrid::kMargin) / LogoGrid::kCellWidth;
        const auto index = std::size_t(row * columns + column);
        EXPECT_LT(index, stations().size());
        if (index < stations().size()) {
            EXPECT_EQ(stations()[index], logo->station());
        }
        shown.push_back(index);
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

QString FaultTest::statusText() const
{
    return statusLabelOf(*window).text();
}

int FaultTest::runProgram(MainWindow& form)
{
    programRunning_ = true;
    form.show();
    const int code = QCoreApplication::exec();
    programRunning_ = false;
    return code;
}
