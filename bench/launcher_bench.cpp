// One start of the launcher, timed by phase, on the offscreen platform:
//   launcher_bench [--status-hidden] WORKFOLDER PROGRAMFOLDER
// shows the main window as the program does, lets it run its start (the
// catalogue update, then the grid), times each phase by the window's own phase
// signals, lets the window paint, and prints one line:
//   update_ms=U update_cpu_ms=C grid_ms=G paint_ms=P stations=S logos=L boxes=B hwm_kb=H
// update_cpu_ms is the process's CPU time (user and system) in the update; hwm_kb is the process's
// peak resident memory (VmHWM) after the paint; boxes counts message boxes, which are closed at
// once so that a failed start ends.
#include "catalogue/CatalogueLocations.h"
#include "ui/LogoGrid.h"
#include "ui/MainWindow.h"
#include "ui/StatusLabel.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace quelmor {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Closes every modal box as soon as it shows and counts them.
class BoxCloser
{
public:
    BoxCloser()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                std::fprintf(stderr, "launcher_bench: message box: %s\n",
                             box->text().toLocal8Bit().constData());
                ++count_;
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    int count() const { return count_; }

private:
    QTimer timer_;
    int count_ = 0;
};

int run(const QString& workFolder, const std::string& programFolder, bool statusHidden)
{
    if (!QDir::setCurrent(workFolder)) {
        std::fprintf(stderr, "launcher_bench: no folder %s\n",
                     workFolder.toLocal8Bit().constData());
        return 2;
    }
    BoxCloser boxes;

    MainWindow window(CatalogueLocations::forProgramIn(programFolder));
    if (statusHidden)
        window.findChild<StatusLabel*>()->hide();

    Clock::time_point updateStart, gridStart, gridEnd;
    double cpuStart = 0, updateCpuMs = 0;
    QObject::connect(&window, &MainWindow::phaseChanged, [&](MainWindow::Phase phase) {
        switch (phase) {
        case MainWindow::Phase::Updating:
            updateStart = Clock::now();
            cpuStart = cpuMilliseconds();
            break;
        case MainWindow::Phase::LayingOut:
            updateCpuMs = cpuMilliseconds() - cpuStart;
            gridStart = Clock::now();
            break;
        case MainWindow::Phase::Ready:
        case MainWindow::Phase::StartFailed:
            gridEnd = Clock::now();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            break;
        default:
            break;
        }
    });
    window.show();
    QCoreApplication::exec();
    if (gridStart == Clock::time_point())
        gridStart = gridEnd; // the start failed in its update
    const auto milliseconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };

    // The first paint after the start: only logos in the client area are decoded.
    const auto paintStart = Clock::now();
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
    const double paintMs = millisecondsSince(paintStart);

    std::printf("update_ms=%.3f update_cpu_ms=%.3f grid_ms=%.3f paint_ms=%.3f stations=%zu "
                "logos=%lld boxes=%d "
                "hwm_kb=%ld\n",
                milliseconds(updateStart, gridStart), updateCpuMs, milliseconds(gridStart, gridEnd),
                paintMs, window.stations().size(),
                static_cast<long long>(window.findChild<LogoGrid*>()->logos().size()),
                boxes.count(), peakResidentKiB());
    return 0;
}

} // namespace
} // namespace quelmor

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    const bool statusHidden = argc == 4 && std::string(argv[1]) == "--status-hidden";
    if (argc != 3 && !statusHidden) {
        std::fprintf(stderr, "usage: launcher_bench [--status-hidden] WORKFOLDER PROGRAMFOLDER\n");
        return 2;
    }
    return quelmor::run(QString::fromLocal8Bit(argv[argc - 2]), argv[argc - 1], statusHidden);
}
