// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/linux/GridHarness.h"

#include "catalogue/LogoCache.h"
#include "digest/Md5.h"
#include "ui/LogoDelegate.h"
#include "ui/LogoImages.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QTest>
#include <filesystem>

using namespace quelmor;

const QColor GridHarness::kBackground(255, 0, 255);

GridHarness::GridHarness(const std::vector<HarnessStation>& stations, int columns)
{
    std::filesystem::create_directories(folder.path("images"));
    std::vector<Station> catalogue;
    std::vector<std::size_t> withLogo;
    for (const HarnessStation& station : stations) {
        std::string digest = std::string(32, '0');
        if (!station.jpeg.empty()) {
            digest = digestTextOf(station.jpeg);
            folder.write("images/" + digest + ".jpg", station.jpeg);
            withLogo.push_back(catalogue.size());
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
    images = new LogoImages(LogoCache(folder.path("images")), {}, view);
    view->setItemDelegate(new LogoDelegate(*model, *images, view));
    view->setStationModel(model);
    model->show(model->stations().size(), withLogo);
    QObject::connect(view, &StationView::stationChosen, [this](std::size_t station) {
        chosen.push_back(model->stations()[station].name);
    });
}

GridHarness::~GridHarness() = default;

bool GridHarness::showActive()
{
    window.show();
    return QTest::qWaitForWindowActive(&window);
}

QPoint GridHarness::at(std::size_t station, QPoint inLogo) const
{
    const auto columns = std::size_t(model->columns());
    return view->mapTo(&window, QPoint(int(station % columns) * StationView::kCellWidth,
                                       int(station / columns) * StationView::kCellHeight) +
                                    QPoint(StationView::kMargin, StationView::kMargin) + inLogo);
}

QColor GridHarness::shownAt(const QImage& screen, QPoint inLogo, std::size_t station, int columns)
{
    const auto n = std::size_t(columns);
    const QPoint cell(int(station % n) * StationView::kCellWidth,
                      int(station / n) * StationView::kCellHeight);
    return screen.pixelColor(cell + QPoint(StationView::kMargin, StationView::kMargin) + inLogo);
}
