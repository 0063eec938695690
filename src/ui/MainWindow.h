// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/DistributionSettings.h"
#include "catalogue/Station.h"
#include "ui/BrokenLogos.h"
#include "ui/LogoChecks.h"

#include <QSize>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QMessageBox;

namespace quelmor {

class CatalogueUpdate;
class HeldLogos;
class PlayerSession;
class ProgressStrip;
class StationModel;
class StationView;
class StatusLabel;
class TaskbarProgress;
struct UpdateResult;

// The one window. Shown, it starts once: the catalogue update with its progress
// on the status label, then the grid of station logos, each shown once its
// file has been checked (as a tile with its name where it has none), whose
// clicks play the station. Every step is
// driven by the event loop; closing the window stops whatever is under way
// and ends the program at once.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Phase
    {
        Starting,   // shown, the start not yet begun
        Updating,   // reading the settings and updating the catalogue
        LayingOut,  // checking the logos, showing each that passed
        Ready,      // every logo checked, and the box of broken ones dismissed
        StartFailed // the update raised; the window stays as it was designed
    };
    Q_ENUM(Phase)

    explicit MainWindow(CatalogueLocations locations, QWidget* parent = nullptr);
    ~MainWindow() override;

    Phase phase() const { return phase_; }
    // What the program ends with: 1 once a start failed or an error was shown,
    // else 0.
    int exitStatus() const { return failed_ ? 1 : 0; }
    // The catalogue the grid was built from.
    const std::vector<Station>& stations() const;

signals:
    void phaseChanged(quelmor::MainWindow::Phase phase);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class UpdateEvents;

    void start();
    void updateEnded(UpdateResult& result);
    void startFailed(std::exception_ptr error);
    QMessageBox* showError(const std::exception_ptr& error);
    void whenDismissed(QMessageBox* box, std::function<void()> then);
    void noteFailure(const std::string& line);
    void noteMissingSettings();
    void layOut(std::vector<Station> stations, std::shared_ptr<const HeldLogos> held);
    LogoChecks::DecodedFirst firstCells() const;
    void logosChecked(std::size_t upTo, const std::vector<std::size_t>& withLogo);
    void logosFailed(const std::vector<FailedLogo>& failures);
    void logoBroken(std::size_t station, const std::exception_ptr& error);
    void pictureDamaged(const std::string& digest, const std::exception_ptr& error);
    void readyOnceSettled();
    void play(std::size_t station);
    void playFailed(const QString& message);
    void showCaption();
    QSize clientRoom() const;
    QSize gridClient(QSize room) const;
    void fitToGrid();
    void coverLabel();
    void showProgress(std::int64_t done, std::int64_t total);
    void showStatus(const std::string& text);
    void setPhase(Phase phase);
    void stop();

    CatalogueLocations locations_;
    DistributionSettings settings_;
    StationView* view_;
    StatusLabel* statusLabel_;
    ProgressStrip* progress_;
    StationModel* model_ = nullptr;
    PlayerSession* player_;
    std::unique_ptr<TaskbarProgress> taskbar_;
    std::unique_ptr<UpdateEvents> updateEvents_;
    std::unique_ptr<CatalogueUpdate> update_;
    std::unique_ptr<LogoChecks> checks_;
    Phase phase_ = Phase::Starting;
    // The one start, armed when the window is first shown.
    QTimer startTimer_;
    bool stopped_ = false;
    bool captionShown_ = false;
    bool checksOver_ = false;
    bool brokenLogosBoxOpen_ = false;
    bool failed_ = false;
    // The steps of the update that failed, each an address and what went wrong.
    std::string failures_;
    BrokenLogos brokenLogos_{this};
    // The client size the grid last asked for: the window is sized again only
    // when the grid asks for another, so a size the user chose meanwhile stays.
    QSize fitted_;
};

} // namespace quelmor
