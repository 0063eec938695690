// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"
#include "support/TempDir.h"
#include "ui/LogoChecks.h"

#include <QColor>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace quelmor {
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

// The grid as the window builds it, alone in a window of a colour of its own
// (so that what a logo leaves unpainted shows): a model of the stations, the
// view with the logo delegate, each logo in a cache folder of the harness's,
// named by its digest text, and the logo checks that show the stations and
// hand the model its images, as the window wires them. The harness is made
// once every station is checked and shown; those whose jpeg is empty have no
// logo and show as tiles. Every logo is decoded with its check unless
// `decodedFirst` says which. The stations chosen are kept by name, and the
// logos told damaged by digest text.
class GridHarness
{
public:
    static const QColor kBackground;

    explicit GridHarness(const std::vector<HarnessStation>& stations, int columns = 2,
                         quelmor::LogoChecks::DecodedFirst decodedFirst = allFirst());
    ~GridHarness();

    static quelmor::LogoChecks::DecodedFirst allFirst()
    {
        return [](std::size_t) { return true; };
    }

    // Shown and active, so that keys reach it.
    bool showActive();

    // A point of station i's logo, in the window's coordinates.
    QPoint at(std::size_t station, QPoint inLogo = {10, 10}) const;
    // The window as painted, at a point of station i's logo.
    static QColor shownAt(const QImage& screen, QPoint inLogo, std::size_t station = 0,
                          int columns = 2);
    // The station's logo file in the cache folder.
    std::string logoFile(std::size_t station) const;

    TempDir folder;
    QWidget window;
    quelmor::StationModel* model = nullptr;
    quelmor::StationView* view = nullptr;
    std::unique_ptr<quelmor::LogoChecks> checks;
    std::vector<std::string> chosen;
    std::vector<std::string> damaged;
};
