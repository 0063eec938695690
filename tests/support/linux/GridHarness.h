// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"
#include "support/TempDir.h"

#include <QColor>
#include <QWidget>
#include <string>
#include <vector>

namespace quelmor {
class LogoImages;
class StationModel;
class StationView;
} // namespace quelmor

// One station of a harness: its name, stream URL and logo's JPEG bytes.
struct HarnessStation
{
    std::string name;
    std::string url;
    std::string jpeg;
};

// The grid as the window shows it, alone in a window of a colour of its own
// (so that what a logo leaves unpainted shows): a model of the stations, the
// view with the logo delegate, and each logo in a cache folder of the
// harness's, named by its digest text. Every station is shown; those whose
// jpeg is empty have no logo and show as tiles. The stations chosen are kept by name.
class GridHarness
{
public:
    static const QColor kBackground;

    explicit GridHarness(const std::vector<HarnessStation>& stations, int columns = 2);
    ~GridHarness();

    // Shown and active, so that keys reach it.
    bool showActive();

    // A point of station i's logo, in the window's coordinates.
    QPoint at(std::size_t station, QPoint inLogo = {10, 10}) const;
    // The window as painted, at a point of station i's logo.
    static QColor shownAt(const QImage& screen, QPoint inLogo, std::size_t station = 0,
                          int columns = 2);

    TempDir folder;
    QWidget window;
    quelmor::StationModel* model = nullptr;
    quelmor::LogoImages* images = nullptr;
    quelmor::StationView* view = nullptr;
    std::vector<std::string> chosen;
};
