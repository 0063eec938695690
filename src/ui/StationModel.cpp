// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationModel.h"

#include "core/ShownText.h"
#include "platform/linux/DisplayText.h"
#include "ui/GridMetrics.h"

#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

namespace quelmor {
namespace {

// A row of more columns than this would be wider than a scroll bar's range.
constexpr std::int64_t kMaxColumns = std::numeric_limits<int>::max() / GridGeometry::kCellWidth;

// Escaping turns the name's "<" into "&lt;", so the tags are read as text; the "pre" style keeps
// runs of spaces that rich text would otherwise collapse.
QString toolTipFor(const QString& name)
{
    // Qt shows a tooltip that looks like markup as rich text; a station called
    // "<b>Rock</b>" is shown as it is named, as the status label shows it.
    if (!Qt::mightBeRichText(name))
        return name;
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(name.toHtmlEscaped());
}

} // namespace

// Stations fill the table row by row, and show() reveals them from the front. The parameter is
// moved from, so hasLogo_ takes its size from the member stations_, which must therefore be
// declared before it. Clamping the columns to at least 1 keeps the divisions in indexOf() and
// show() from dividing by zero.
StationModel::StationModel(std::vector<Station> stations, std::int32_t columns, QObject* parent)
    : QAbstractTableModel(parent), stations_(std::move(stations)), images_(new LogoImages(this)),
      hasLogo_(stations_.size(), false),
      columns_(int(std::clamp<std::int64_t>(columns, 1, kMaxColumns)))
{
    connect(images_, &LogoImages::wanted, this, &StationModel::imagesWanted);
}

// Cells have no children, hence 0 for a valid parent. Only rows that show() has inserted are
// counted, not those all the stations would need.
int StationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int StationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !columnsShown_ ? 0 : columns_;
}

// The last row can have cells beyond the last station. With 10 stations in 4 columns, row 2,
// column 1 is station 9, while column 2 would be 10 and gives nothing.
std::optional<std::size_t> StationModel::stationAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    const auto station =
        std::size_t(index.row()) * std::size_t(columns_) + std::size_t(index.column());
    if (station >= stations_.size())
        return std::nullopt;
    return station;
}

// The inverse of stationAt(). The index is also invalid for a station whose row has not been
// inserted yet, since index() checks against the current row and column counts.
QModelIndex StationModel::indexOf(std::size_t station) const
{
    if (station >= stations_.size())
        return {};
    return index(int(station / std::size_t(columns_)), int(station % std::size_t(columns_)));
}

// A cell past the last station, or one show() has not reached, answers every role with an empty
// value.
QVariant StationModel::data(const QModelIndex& index, int role) const
{
    const auto station = stationAt(index);
    if (!station || !isShown(*station))
        return {};
    const std::string& name = stations_[*station].name;
    // The station is known to be set here, so an empty playing_ never matches.
    const bool playing = playing_ == station;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(shownText(name));
    case Qt::DecorationRole:
        return image(*station);
    case HasLogoRole:
        return showsLogo(*station);
    case Qt::ToolTipRole:
        return toolTipFor(playing ? displayText(shownText(name)) + QStringLiteral(" \u2014 ") +
                                        (paused_ ? tr("paused") : tr("playing"))
                                  : displayText(shownText(name)));
    case Qt::AccessibleTextRole:
        return displayText(shownText(name));
    case Qt::AccessibleDescriptionRole:
        if (playing)
            return paused_ ? tr("Paused") : tr("Playing");
        return {};
    case PlayingRole:
        return playing;
    default:
        return {};
    }
}

// The mark is kept for each station, but the image is looked up by digest: once images_ lacks a
// digest, every station with that digest shows no logo. The station must be in range.
bool StationModel::showsLogo(std::size_t station) const
{
    return hasLogo_[station] && !images_->lacks(stations_[station].logoDigest);
}

// An image not held yet is awaited under this station and an empty value returned; takeImages()
// later announces the cell, so that the view asks again. Meanwhile HasLogoRole stays true, which
// tells a logo still to come from none at all.
QVariant StationModel::image(std::size_t station) const
{
    if (!showsLogo(station))
        return {};
    const std::string& digest = stations_[station].logoDigest;
    if (const QImage* held = images_->find(digest))
        return *held;
    images_->await(digest, station);
    return {};
}

void StationModel::takeImages(const std::vector<LogoImage>& images)
{
    for (const std::size_t station : images_->take(images)) {
        const QModelIndex cell = indexOf(station);
        // HasLogoRole goes with the picture because showsLogo() depends on what images_ holds to
        // be lacking.
        emit dataChanged(cell, cell, {Qt::DecorationRole, HasLogoRole});
    }
}

Qt::ItemFlags StationModel::flags(const QModelIndex& index) const
{
    const auto station = stationAt(index);
    return station && isShown(*station) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// A station out of range counts as none. Going from station 3 to 7 announces both cells; pausing
// station 3 announces it once, as the old and the new station are the same.
void StationModel::setPlaying(std::optional<std::size_t> station, bool paused)
{
    if (station && *station >= stations_.size())
        station.reset();
    if (station == playing_ && paused == paused_)
        return;
    // Both members are set before any signal goes out, because a view may call data() while it is
    // handled.
    const auto before = std::exchange(playing_, station);
    paused_ = paused;
    changedCell(before);
    if (station != before)
        changedCell(station);
}

void StationModel::changedCell(std::optional<std::size_t> station)
{
    // A hidden station needs no signal: its cell is read when show() reveals it.
    if (!station || !isShown(*station))
        return;
    const QModelIndex cell = indexOf(*station);
    emit dataChanged(cell, cell, {PlayingRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
}

// Reveals the stations before upTo; the number shown never shrinks. Logo marks are taken only for
// stations still hidden, and are set before the signals that make views read them.
void StationModel::show(std::size_t upTo, const std::vector<std::size_t>& withLogo)
{
    upTo = std::min(upTo, stations_.size());
    for (const std::size_t station : withLogo)
        if (station >= shown_)
            hasLogo_[station] = true;
    if (upTo <= shown_)
        return;
    const std::size_t first = shown_;
    shown_ = upTo;
    const auto columns = std::size_t(columns_);
    const int firstRow = int(first / columns);
    // upTo is above shown_ here, so at least 1, and the subtraction cannot wrap. With 4 columns,
    // going from 6 stations to 11 gives first row 1 and last row 2: row 1 exists and is announced
    // as changed, row 2 is inserted.
    const int lastRow = int((upTo - 1) / columns);
    const int oldRows = rows_;
    if (firstRow < oldRows)
        emit dataChanged(index(firstRow, 0), index(std::min(lastRow, oldRows - 1), columns_ - 1));
    // Until the first station there is no grid at all: no columns to scroll to.
    if (oldRows == 0) {
        // Happens once, as rows_ is above 0 from then on. The counts change between the begin and
        // end calls, as Qt requires of a model, here and for the rows below.
        beginInsertColumns({}, 0, columns_ - 1);
        columnsShown_ = true;
        endInsertColumns();
    }
    if (lastRow >= oldRows) {
        beginInsertRows({}, oldRows, lastRow);
        rows_ = lastRow + 1;
        endInsertRows();
    }
}

} // namespace quelmor
