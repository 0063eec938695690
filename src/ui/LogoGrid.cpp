#include "ui/LogoGrid.h"

#include "catalogue/LogoCache.h"
#include "core/EventPump.h"
#include "core/Termination.h"
#include "digest/FileCheck.h"
#include "image/JpegPicture.h"
#include "ui/LogoWidget.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <algorithm>
#include <iterator>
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

LogoGrid::LogoGrid(QWidget* parent) : QWidget(parent)
{
    // A logo takes the focus from the keyboard only; a click on one hands it
    // to the grid instead, so that after a click no logo shows a focus frame.
    // Keys the grid leaves alone, such as Page Down, go on to the scroll area.
    setFocusPolicy(Qt::StrongFocus);
}

void LogoGrid::build(const std::vector<Station>& stations, const LogoCache& cache,
                     std::int32_t columns, std::int32_t rows)
{
    // The column count divides the station index, and a negative one would lay
    // out from a negative width.
    const std::int64_t columnCount = std::max<std::int32_t>(columns, 1);
    const std::int64_t rowCount = std::max<std::int32_t>(rows, 1);
    columns_ = columnCount;
    placed_.clear();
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
        placed_.push_back({index, logo});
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

void LogoGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!arrow || placed_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrows come here from the focused logo, or from the grid itself
    // when no logo has the focus yet: then they go to the first logo.
    const auto from = focusedLogo();
    focusLogo(from ? neighbour(*from, key).value_or(*from) : 0, Qt::OtherFocusReason);
}

bool LogoGrid::focusNextPrevChild(bool next)
{
    if (placed_.empty())
        return QWidget::focusNextPrevChild(next);
    // Round from the last logo to the first: Qt's focus chain would stop on
    // the grid itself on the way, where the focus shows nowhere, and the scroll
    // area would bring the middle of the grid into view.
    const std::size_t count = placed_.size();
    std::size_t to = next ? 0 : count - 1;
    if (const auto from = focusedLogo())
        to = (*from + (next ? 1 : count - 1)) % count;
    focusLogo(to, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

std::optional<std::size_t> LogoGrid::focusedLogo() const
{
    const QWidget* focused = focusWidget();
    const auto found = std::find_if(placed_.begin(), placed_.end(),
                                    [focused](const PlacedLogo& p) { return p.logo == focused; });
    if (found == placed_.end())
        return std::nullopt;
    return std::size_t(found - placed_.begin());
}

std::optional<std::size_t> LogoGrid::neighbour(std::size_t from, int key) const
{
    // Cells whose logo was not placed are passed over.
    const std::int64_t row = placed_[from].cell / columns_;
    const std::int64_t column = placed_[from].cell % columns_;
    const auto inColumn = [this, column](const PlacedLogo& p) {
        return p.cell % columns_ == column;
    };
    const auto first = placed_.begin();
    switch (key) {
    case Qt::Key_Left:
        if (from > 0 && placed_[from - 1].cell / columns_ == row)
            return from - 1;
        break;
    case Qt::Key_Right:
        if (from + 1 < placed_.size() && placed_[from + 1].cell / columns_ == row)
            return from + 1;
        break;
    case Qt::Key_Up:
        if (const auto above =
                std::find_if(std::make_reverse_iterator(first + from), placed_.rend(), inColumn);
            above != placed_.rend())
            return std::size_t(placed_.rend() - above - 1);
        break;
    case Qt::Key_Down:
        if (const auto below = std::find_if(first + from + 1, placed_.end(), inColumn);
            below != placed_.end())
            return std::size_t(below - first);
        break;
    default:
        break;
    }
    return std::nullopt;
}

void LogoGrid::focusLogo(std::size_t index, Qt::FocusReason reason)
{
    LogoWidget* logo = placed_[index].logo;
    logo->setFocus(reason);
    emit logoFocused(logo);
}

void LogoGrid::takeIn(const QRect& geometry)
{
    const QSize needed(std::max(minimumWidth(), geometry.x() + geometry.width()),
                       std::max(minimumHeight(), geometry.y() + geometry.height()));
    if (needed != minimumSize())
        setMinimumSize(needed);
}

} // namespace quelmor
