#include "ui/LogoGrid.h"

#include "catalogue/LogoCache.h"
#include "core/EventPump.h"
#include "core/Termination.h"
#include "digest/FileCheck.h"
#include "image/JpegPicture.h"
#include "ui/LogoWidget.h"

#include <QChildEvent>
#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace quelmor {
namespace {

// Extents beyond what a widget can take are cut to Qt's largest widget size.
int extent(std::int64_t cells, int pitch, int margin)
{
    return static_cast<int>(std::min<std::int64_t>(cells * pitch + margin, QWIDGETSIZE_MAX));
}

// The logo whose bytes are in `bytes`, holding none of them: they are read,
// and checked, again when the logo is first shown, so a grid of thousands of
// logos holds the bytes of only those it shows.
JpegPicture pictureOf(std::string_view bytes, std::string path, std::string digest)
{
    return JpegPicture(bytes, [path = std::move(path), digest = std::move(digest)] {
        return readVerifiedFile(path, digest, LogoCache::kMaxLogoSize);
    });
}

} // namespace

LogoGrid::LogoGrid(QWidget* parent) : QWidget(parent) {}

void LogoGrid::build(const std::vector<Station>& stations, const LogoCache& cache,
                     std::int32_t columns, std::int32_t rows)
{
    // The column count divides the station index, and a negative one would lay
    // out from a negative width.
    const std::int64_t columnCount = std::max<std::int32_t>(columns, 1);
    const std::int64_t rowCount = std::max<std::int32_t>(rows, 1);
    const QSize clientSize(extent(columnCount, kCellWidth, 2 * kMargin),
                           extent(rowCount, kCellHeight, 2 * kMargin));

    // The logos go onto a layer of their own, above the status label, which is
    // shown whole once they are laid out (also when a logo ends the layout).
    // A widget shown on its own where the mouse is makes Qt look for the
    // widget under the cursor among all the others: with a logo at a time
    // that grows with the square of the grid.
    auto* layer = new QWidget(this);
    layer->hide();
    QSize covered;
    const auto showLayer = qScopeGuard([layer, &covered] {
        layer->resize(covered);
        layer->show();
    });

    // Stations that share a logo share one picture: its bytes are read and
    // decoded once however many cells show it.
    std::map<std::string_view, JpegPicture> pictures;
    std::string buffer; // one logo file's bytes at a time
    bool sized = false;
    EventPump pump;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // A program that is ending shows no grid: the rest is not laid out.
        if (terminateRequested())
            break;
        pump.pumpIfDue();
        const Station& station = stations[i];
        auto picture = pictures.find(station.logoDigest);
        if (picture == pictures.end()) {
            const auto path = cache.pathFor(station.logoDigest);
            if (!path ||
                !readVerifiedFileInto(*path, station.logoDigest, LogoCache::kMaxLogoSize, buffer))
                continue;
            if (!std::exchange(sized, true))
                emit clientSizeNeeded(clientSize);
            picture =
                pictures.emplace(station.logoDigest, pictureOf(buffer, *path, station.logoDigest))
                    .first;
        }
        auto* logo = new LogoWidget(station, picture->second, layer);
        const auto index = static_cast<std::int64_t>(i);
        const QRect cell(extent(index % columnCount, kCellWidth, kMargin),
                         extent(index / columnCount, kCellHeight, kMargin), kLogoWidth,
                         kLogoHeight);
        logo->setGeometry(cell);
        covered = covered.expandedTo(QSize(cell.right() + 1, cell.bottom() + 1));
        connect(logo, &LogoWidget::clicked, this, &LogoGrid::stationClicked);
        logo->show();
    }
}

QList<LogoWidget*> LogoGrid::logos() const
{
    return findChildren<LogoWidget*>();
}

void LogoGrid::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool LogoGrid::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (auto* child = qobject_cast<QWidget*>(watched); child && child->parent() == this)
            takeIn(child->geometry());
        break;
    default:
        break;
    }
    return false;
}

void LogoGrid::takeIn(const QRect& geometry)
{
    const QSize needed(std::max(minimumWidth(), geometry.x() + geometry.width()),
                       std::max(minimumHeight(), geometry.y() + geometry.height()));
    if (needed != minimumSize())
        setMinimumSize(needed);
}

} // namespace quelmor
