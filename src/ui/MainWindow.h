#pragma once

#include "catalogue/CatalogueLocations.h"
#include "catalogue/Station.h"

#include <QWidget>
#include <string>
#include <vector>

class QScrollArea;

namespace quelmor {

struct DistributionSettings;
class LogoGrid;
class StatusLabel;

// The one window. Shown, it starts once: the catalogue update with its progress
// on the status label, then the grid of station logos, whose clicks start the
// player. Closing it during the start asks the program to end; the start then
// runs out, abandoning its transfers, and the program ends.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Phase
    {
        Starting,   // shown, the start not yet begun
        Updating,   // reading the settings and updating the catalogue
        LayingOut,  // placing the logos
        Ready,      // the grid is built (in part, when a logo could not be shown)
        StartFailed // the update raised; the window stays as it was designed
    };
    Q_ENUM(Phase)

    explicit MainWindow(CatalogueLocations locations, QWidget* parent = nullptr);
    ~MainWindow() override;

    Phase phase() const { return phase_; }
    // The catalogue the grid was built from.
    const std::vector<Station>& stations() const { return stations_; }

signals:
    void phaseChanged(quelmor::MainWindow::Phase phase);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    std::vector<Station> updateCatalogue(const DistributionSettings& settings);
    void buildGrid(const DistributionSettings& settings);
    void showStatus(const std::string& text);
    void resizeClient(QSize size);
    void setPhase(Phase phase);

    CatalogueLocations locations_;
    QScrollArea* scrollArea_;
    LogoGrid* grid_;
    StatusLabel* statusLabel_;
    std::vector<Station> stations_;
    Phase phase_ = Phase::Starting;
    bool startArmed_ = false;
};

} // namespace quelmor
