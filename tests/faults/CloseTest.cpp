// SPDX-License-Identifier: GPL-3.0-or-later
// A server that never answers, and the user closes the window meanwhile.
#include "digest/Md5.h"
#include "faults/Fixture.h"
#include "ui/MainWindow.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <filesystem>

using namespace quelmor;

namespace {

enum class Silent
{
    Digest,
    Logo,
    LogoMidBody
};

struct Silence
{
    const char* name;
    Silent where;
};

void PrintTo(const Silence& silence, std::ostream* out)
{
    *out << silence.name;
}

const Silence kSilences[] = {
    {"DigestNeverAnswers", Silent::Digest},
    {"LogoNeverAnswers", Silent::Logo},
    {"LogoStopsMidBody", Silent::LogoMidBody},
};

class ClosedWhileWaiting : public FaultTest, public ::testing::WithParamInterface<Silence>
{};

} // namespace

// The transfer under way is abandoned, no later transfer starts, no message
// opens and no grid is laid out (nothing is shown of a program that ends),
// and the program ends at once. What was on disk stays as it was.
TEST_P(ClosedWhileWaiting, TheProgramEndsAndNothingIsLost)
{
    const Silence& silence = GetParam();
    const Logo a = logo(Qt::red), b = logo(Qt::green), c = logo(Qt::blue);
    const std::string control =
        publish({{"A", "ua", Qt::red}, {"B", "ub", Qt::green}, {"C", "uc", Qt::blue}});
    work.write("quelmor.ctl", control); // current: no control-file transfer is due
    std::filesystem::create_directories(program.path("images"));
    program.write("images/" + a.fileName(), a.bytes);
    writeServerSettings(1, 3, "Closed");
    const std::string silentPath = silence.where == Silent::Digest ? "/quelmor.dig" : b.urlPath();
    if (silence.where == Silent::LogoMidBody)
        server.put(silentPath, rawResponse(responseHeader("Content-Length: " +
                                                          std::to_string(b.bytes.size()) + "\r\n") +
                                               b.bytes.substr(0, b.bytes.size() / 2),
                                           true));
    else
        server.put(silentPath, {200, "OK", "", "", true});
    const FolderContents workBefore = workFolder();
    const FolderContents cacheBefore = cache();

    window = std::make_unique<MainWindow>(locations());
    QElapsedTimer sinceClose;
    server.onRequest = [&](const std::string& path) {
        if (path == silentPath)
            QTimer::singleShot(100, window.get(), [&] {
                sinceClose.start();
                window->close();
            });
    };
    EXPECT_EQ(runProgram(*window), 0);
    ASSERT_TRUE(sinceClose.isValid());
    // Nothing after the close waits for the network.
    EXPECT_LT(sinceClose.elapsed(), 500);
    QTest::qWait(100);

    if (silence.where == Silent::Digest)
        EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig"}));
    else
        EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", b.urlPath()}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(window->phase(), MainWindow::Phase::Updating);
    EXPECT_TRUE(stations().empty());
    EXPECT_TRUE(shownStations().empty());
    EXPECT_EQ(workFolder(), workBefore);
    EXPECT_EQ(cache(), cacheBefore);
}

INSTANTIATE_TEST_SUITE_P(Silences, ClosedWhileWaiting, ::testing::ValuesIn(kSilences), ByName());

// A catalogue of a million stations loads while the window keeps answering:
// closed while the stations load, the program ends at once, without going
// through the rest of them or laying out a grid.
TEST_F(FaultTest, ClosedWhileAMillionStationsLoadTheProgramEndsAtOnce)
{
    constexpr int kStations = 1'000'000;
    std::string control;
    control.reserve(std::size_t(kStations) * 24);
    for (int i = 0; i < kStations; ++i)
        control += "S" + std::to_string(i) + "\r\nno/logo u\r\n"; // no logo to look for
    server.put("/quelmor.dig", digestTextOf(control));
    work.write("quelmor.ctl", control); // current: nothing to fetch
    writeServerSettings(1, 3, "Million");

    window = std::make_unique<MainWindow>(locations());
    QElapsedTimer sinceClose;
    int ticksWhileLoading = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!statusText().startsWith(QStringLiteral("Processing S")) || sinceClose.isValid())
            return;
        // The window answers while the stations load: it gets this far more than once.
        if (++ticksWhileLoading < 3)
            return;
        sinceClose.start();
        window->close();
    });
    watcher.start(10);
    EXPECT_EQ(runProgram(*window), 0);

    ASSERT_TRUE(sinceClose.isValid()) << "the window never answered while the stations loaded";
    EXPECT_LT(sinceClose.elapsed(), 500);
    EXPECT_TRUE(stations().empty());
    EXPECT_TRUE(shownStations().empty());
}

// The system's resolver can take half a minute to give up on a host. A
// window closed meanwhile ends the program at once: nothing waits for the
// lookup.
TEST_F(FaultTest, ClosedDuringASlowHostLookupTheProgramEndsAtOnce)
{
    writeSettings("http://catalogue.slow.test/quelmor.ctl\r\nhttp://catalogue.slow.test/"
                  "quelmor.dig\r\nhttp://catalogue.slow.test/logos/\r\n1\r\n1\r\nSlow\r\n");
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    QElapsedTimer sinceStart;
    sinceStart.start();
    probe.start(QStringLiteral(QUELMOR_SLOW_LOOKUP_PROBE), {QString::fromStdString(work.path())});
    ASSERT_TRUE(probe.waitForFinished(60'000));
    EXPECT_LT(sinceStart.elapsed(), 5'000);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("closed during the lookup"));
}
