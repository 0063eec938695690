/*
 * Shared support for tests that start the launcher against misbehaving servers. It builds raw
 * answers, runs a start under a watchdog and reports which stations got a logo on the window.
 */
#include "FaultTestFixture.h"

#include "LogoImage.h"
#include "MainForm.h"
#include "Md5.h"
#include "Station.h"
#include "Termination.h"

#include <QCoreApplication>
#include <algorithm>

using namespace quelmor;

namespace {

// Long enough for a loaded machine running the sanitizer build; every start
// here ends within a few seconds when the launcher behaves.
constexpr std::chrono::seconds kPatience{40};

} // namespace

// Maps each logo control back to its station by comparing its Tag with the station pointers. A
// control without a match yields stations.size(). Sorting makes the result independent of the
// child order.
std::vector<std::size_t> shownStations(const TForm& window, const Controller& controller)
{
    std::vector<std::size_t> shown;
    const auto& stations = controller.Stations();
    for (const auto* image :
         window.ClientArea()->findChildren<TImage*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto found = std::find_if(stations.begin(), stations.end(), [&](const auto& item) {
            return item.station.get() == image->Tag;
        });
        shown.push_back(std::size_t(found - stations.begin()));
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

CatalogueServer::Answer rawAnswer(std::string bytes, bool keepOpen)
{
    CatalogueServer::Answer answer;
    answer.raw = std::move(bytes);
    answer.keepOpen = keepOpen;
    return answer;
}

// Each field must bring its own line end; the last "\r\n" adds the empty line that closes the
// header.
std::string answerHeader(const std::string& fields)
{
    return "HTTP/1.0 200 OK\r\n" + fields + "\r\n";
}

void FaultTest::SetUp()
{
    LauncherFixture::SetUp();
    // Terminating frees a waiting transfer; the event loop needs its own quit, and only while
    // runProgram is inside exec.
    watchdog_ = std::make_unique<HangWatchdog>(kPatience, [this] {
        ADD_FAILURE() << "the start hung";
        Termination::instance().request();
        if (programRunning_)
            QCoreApplication::quit();
    });
}

void FaultTest::TearDown()
{
    // Stopped first, so it cannot fire while the base fixture is being torn down.
    watchdog_.reset();
    LauncherFixture::TearDown();
}

Logo FaultTest::logo(QColor colour)
{
    Logo result{jpeg(colour), {}};
    result.digest = MD5Exec(result.bytes);
    return result;
}

void FaultTest::start()
{
    controller = std::make_unique<Controller>(&label);
    window.show();
    controller->BuildGrid(window, [](QObject*) {});
}

std::vector<std::size_t> FaultTest::shownStations() const
{
    return controller ? ::shownStations(window, *controller) : std::vector<std::size_t>{};
}

int FaultTest::runProgram(TForm1& form)
{
    programRunning_ = true;
    form.show();
    const int code = QCoreApplication::exec();
    programRunning_ = false;
    return code;
}
