#include "ui/LogoGrid.h"

#include "catalogue/LogoCache.h"
#include "core/EventPump.h"
#include "core/Termination.h"
#include "digest/FileCheck.h"
#include "image/JpegPicture.h"
#include "ui/LogoWidget.h"

#include <QChildEvent>
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace quelmor {
namespace {

// Extents beyond what a widget can take are cut to Qt's largest widget size.
int extent(std::int64_t cells, int pitch, int margin)
{
    return static_cast<int>(std::min<std::int64_t>(cells * pitch + margin, QWIDGETSIZE_MAX));
}

// The bytes of the station's logo in the cache, when they are the logo its
// digest text names.
std::optional<std::string> verifiedLogo(const LogoCache& cache, const std::string& digest)
{
    const auto path = cache.pathFor(digest);
    if (!path)
        return std::nullopt;
    return readVerifiedFile(*path, digest, LogoCache::kMaxLogoSize);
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

    // Stations that share a logo share one picture: its bytes are read and
    // decoded once however many cells show it.
    std::map<std::string_view, JpegPicture> pictures;
    EventPump pump;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        // A program that is ending shows no grid: the rest is not laid out.
        if (terminateRequested())
            break;
        pump.pumpIfDue();
        const Station& station = stations[i];
        auto picture = pictures.find(station.logoDigest);
        std::optional<std::string> bytes;
        if (picture == pictures.end() && !(bytes = verifiedLogo(cache, station.logoDigest)))
            continue;
        emit clientSizeNeeded(clientSize);
        if (picture == pictures.end())
            picture = pictures.emplace(station.logoDigest, JpegPicture(std::move(*bytes))).first;
        auto* logo = new LogoWidget(station, picture->second, this);
        const auto index = static_cast<std::int64_t>(i);
        logo->setGeometry(extent(index % columnCount, kCellWidth, kMargin),
                          extent(index / columnCount, kCellHeight, kMargin), kLogoWidth,
                          kLogoHeight);
        connect(logo, &LogoWidget::clicked, this, &LogoGrid::stationClicked);
        logo->show();
    }
}

QList<LogoWidget*> LogoGrid::logos() const
{
    return findChildren<LogoWidget*>(QString(), Qt::FindDirectChildrenOnly);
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
