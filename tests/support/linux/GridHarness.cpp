// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/GridHarness.h"

#include "catalogue/LogoCache.h"
#include "digest/Md5.h"
#include "ui/GridMetrics.h"
#include "ui/LogoDelegate.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace quelmor;

const QColor GridHarness::kBackground(255, 0, 255);

GridHarness::GridHarness(const std::vector<HarnessStation>& stations, int columns,
                         LogoChecks::DecodedFirst decodedFirst)
{
    std::filesystem::create_directories(folder.path("images"));
    std::vector<Station> catalogue;
    for (const HarnessStation& station : stations) {
        std::string digest = std::string(32, '0');
        if (!station.jpeg.empty()) {
            digest = digestTextOf(station.jpeg);
            folder.write("images/" + digest + ".jpg", station.jpeg);
        }
        catalogue.push_back({station.name, digest, station.url});
    }
    window.resize(400, 200);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, kBackground);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    view = new StationView(&window);
    view->resize(window.size());
    model = new StationModel(std::move(catalogue), columns, view);
    view->setItemDelegate(new LogoDelegate(view));
    view->setStationModel(model);
    QObject::connect(view, &StationView::stationChosen, [this](std::size_t station) {
        chosen.push_back(model->stations()[station].name);
    });

    checks = std::make_unique<LogoChecks>(model->stations(), LogoCache(folder.path("images")),
                                          nullptr, std::move(decodedFirst));
    QObject::connect(checks.get(), &LogoChecks::imagesMade, model, &StationModel::takeImages);
    QObject::connect(model, &StationModel::imagesWanted, checks.get(), &LogoChecks::remake);
    QObject::connect(checks.get(), &LogoChecks::checked, model, &StationModel::show);
    QObject::connect(checks.get(), &LogoChecks::pictureDamaged,
                     [this](const std::string& digest) { damaged.push_back(digest); });
    bool finished = false;
    QObject::connect(checks.get(), &LogoChecks::finished, [&finished] { finished = true; });
    checks->start();
    if (!QTest::qWaitFor([&] { return finished; }, 10000))
        ADD_FAILURE() << "the logo checks did not finish";
}

GridHarness::~GridHarness() = default;

bool GridHarness::showActive()
{
    window.show();
    return QTest::qWaitForWindowActive(&window);
}

QPoint GridHarness::at(std::size_t station, QPoint inLogo) const
{
    const QRect cell = view->visualRect(model->indexOf(station));
    return view->viewport()->mapTo(&window, GridMetrics::logoIn(cell).topLeft() + inLogo);
}

QColor GridHarness::shownAt(const QImage& screen, QPoint inLogo, std::size_t station, int columns)
{
    const auto n = std::size_t(columns);
    const QRect cell(QPoint(int(station % n) * GridGeometry::kCellWidth,
                            int(station / n) * GridGeometry::kCellHeight),
                     GridMetrics::cell());
    return screen.pixelColor(GridMetrics::logoIn(cell).topLeft() + inLogo);
}

std::string GridHarness::logoFile(std::size_t station) const
{
    return folder.path("images/" + model->stations()[station].logoDigest + ".jpg");
}
