#include "ui/MainWindow.h"

#include "catalogue/CatalogueUpdater.h"
#include "catalogue/DistributionSettings.h"
#include "catalogue/LogoCache.h"
#include "core/DisplayText.h"
#include "core/Termination.h"
#include "player/PlayerLaunch.h"
#include "ui/LogoGrid.h"
#include "ui/LogoWidget.h"
#include "ui/MessageBoxes.h"
#include "ui/StatusLabel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <chrono>
#include <utility>

namespace quelmor {
namespace {

const std::string kFailureMessage =
    "Unable to get control file from server. Please try again in a few minutes.";

// Long enough for the shown window to paint before the start takes the thread.
constexpr std::chrono::milliseconds kStartDelay{2};

} // namespace

MainWindow::MainWindow(CatalogueLocations locations, QWidget* parent)
    : QWidget(parent), locations_(std::move(locations)), scrollArea_(new QScrollArea(this)),
      grid_(new LogoGrid), statusLabel_(new StatusLabel(grid_))
{
    setWindowTitle(QStringLiteral("Quelmor 0.0.1"));
    move(266, 199);
    // The designed outer size of 211 by 60 less a classic window frame.
    resize(203, 33);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    // Status texts change many times a second during an update; shaping is
    // skipped where a script does not need it, and the label then draws such
    // a text without the text layout engine.
    font.setStyleStrategy(QFont::PreferNoShaping);
    setFont(font);

    // No layout: a layout would impose the scroll area's minimum size on the
    // window, and the window must be able to take any client size. Whenever a
    // logo lies outside the client area, the scroll bars to reach it appear.
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // The grid holds the keyboard focus when no logo has it, and takes the
    // arrows the scroll area would scroll with.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setWidget(grid_);

    // The label lies in the first cell, under the first logo.
    statusLabel_->move(8, 8);
    // A fixed size also keeps each new status text from asking the window to
    // lay itself out anew.
    statusLabel_->setFixedSize(185, 17);
    statusLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Station names are shown as they are, never read as markup.
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setText(QStringLiteral("Initializing"));

    connect(grid_, &LogoGrid::clientSizeNeeded, this, &MainWindow::resizeClient);
    connect(grid_, &LogoGrid::stationClicked, this,
            [](const Station& station) { launchPlayer(station.streamUrl); });
    // Only as far as it takes to show the logo and the gap around it, so that
    // the arrows scroll the grid a row or a column at a time.
    connect(grid_, &LogoGrid::logoFocused, this, [this](LogoWidget* logo) {
        scrollArea_->ensureWidgetVisible(logo, LogoGrid::kMargin, LogoGrid::kMargin);
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // One start per run, whatever the window goes through: shown again while
    // the update runs (restored from a minimised state, say), it must not
    // start a second update inside the first.
    if (std::exchange(startArmed_, true))
        return;
    QTimer::singleShot(kStartDelay, this, &MainWindow::start);
}

void MainWindow::start()
{
    setPhase(Phase::Updating);
    try {
        const DistributionSettings settings = readDistributionSettings(locations_.settingsFile);
        stations_ = updateCatalogue(settings);
        setPhase(Phase::LayingOut);
        buildGrid(settings);
        setPhase(Phase::Ready);
    } catch (...) {
        showException(std::current_exception());
        // A grid that fails part-way stays as far as it got.
        setPhase(phase_ == Phase::Updating ? Phase::StartFailed : Phase::Ready);
    }
    if (terminateRequested())
        QCoreApplication::quit();
}

std::vector<Station> MainWindow::updateCatalogue(const DistributionSettings& settings)
{
    CatalogueUpdater updater(settings, locations_.controlFile, LogoCache(locations_.logoFolder));
    connect(&updater, &CatalogueUpdater::statusChanged, this, &MainWindow::showStatus);
    UpdateResult result = updater.run();
    if (!result.verified) {
        statusLabel_->flush();
        showMessage(kFailureMessage);
        Termination::instance().request();
    }
    showStatus("Update Complete");
    statusLabel_->flush();
    return std::move(result.stations);
}

void MainWindow::buildGrid(const DistributionSettings& settings)
{
    // The caption comes with the grid, whole: the logos appear while the
    // layout lets the window's events through, and the caption says when
    // they are all there, also when a logo ends the layout early.
    const QString caption = displayText(settings.windowCaption);
    try {
        grid_->build(stations_, LogoCache(locations_.logoFolder), settings.gridColumns,
                     settings.gridRows);
    } catch (...) {
        setWindowTitle(caption);
        throw;
    }
    setWindowTitle(caption);
}

void MainWindow::showStatus(const std::string& text)
{
    statusLabel_->showPaced(text);
}

void MainWindow::resizeClient(QSize size)
{
    // Beyond the screen the grid scrolls: a larger window shows nothing more
    // and only costs the memory of its pixels.
    if (const QScreen* shownOn = screen()) {
        const QSize frame = frameGeometry().size() - geometry().size();
        size = size.boundedTo(shownOn->availableGeometry().size() - frame);
    }
    resize(size);
}

void MainWindow::setPhase(Phase phase)
{
    phase_ = phase;
    emit phaseChanged(phase);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    Termination::instance().request();
    // During the start the window stays until the start has run out; the
    // program ends when it returns.
    if (phase_ == Phase::Updating || phase_ == Phase::LayingOut) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    scrollArea_->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

} // namespace quelmor
