// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationModel.h"

#include "platform/linux/DisplayText.h"
#include "ui/GridMetrics.h"

#include <QTextDocument>
#include <algorithm>
#include <limits>

namespace quelmor {
namespace {

// A tooltip or a name read out of more than a few lines is no help: a name
// of megabytes is cut there.
constexpr std::size_t kMaxNameBytes = 1024;

// A tile shows one line of 176 pixels, some forty characters at most; a
// longer name is never seen, and would only be laid out.
constexpr std::size_t kMaxTileBytes = 256;

// A row of more columns than this would be wider than a scroll bar's range.
constexpr std::int64_t kMaxColumns = std::numeric_limits<int>::max() / GridMetrics::kCellWidth;

QString toolTipFor(const QString& name)
{
    // Qt shows a tooltip that looks like markup as rich text; a station called
    // "<b>Rock</b>" is shown as it is named, as the status label shows it.
    if (!Qt::mightBeRichText(name))
        return name;
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(name.toHtmlEscaped());
}

} // namespace

StationModel::StationModel(std::vector<Station> stations, std::int32_t columns, QObject* parent)
    : QAbstractTableModel(parent), stations_(std::move(stations)), images_(new LogoImages(this)),
      hasLogo_(stations_.size(), false),
      columns_(int(std::clamp<std::int64_t>(columns, 1, kMaxColumns)))
{
    connect(images_, &LogoImages::wanted, this, &StationModel::imagesWanted);
}

int StationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int StationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !columnsShown_ ? 0 : columns_;
}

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

QModelIndex StationModel::indexOf(std::size_t station) const
{
    if (station >= stations_.size())
        return {};
    return index(int(station / std::size_t(columns_)), int(station % std::size_t(columns_)));
}

QVariant StationModel::data(const QModelIndex& index, int role) const
{
    const auto station = stationAt(index);
    if (!station || !isShown(*station))
        return {};
    const std::string& name = stations_[*station].name;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(leadingPart(name, kMaxTileBytes));
    case Qt::DecorationRole:
        return image(*station);
    case HasLogoRole:
        return showsLogo(*station);
    case Qt::ToolTipRole:
        return toolTipFor(displayText(leadingPart(name, kMaxNameBytes)));
    case Qt::AccessibleTextRole:
        return displayText(leadingPart(name, kMaxNameBytes));
    default:
        return {};
    }
}

bool StationModel::showsLogo(std::size_t station) const
{
    return hasLogo_[station] && !images_->lacks(stations_[station].logoDigest);
}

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
        emit dataChanged(cell, cell, {Qt::DecorationRole, HasLogoRole});
    }
}

Qt::ItemFlags StationModel::flags(const QModelIndex& index) const
{
    const auto station = stationAt(index);
    return station && isShown(*station) ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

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
    const int lastRow = int((upTo - 1) / columns);
    const int oldRows = rows_;
    if (firstRow < oldRows)
        emit dataChanged(index(firstRow, 0), index(std::min(lastRow, oldRows - 1), columns_ - 1));
    // Until the first station there is no grid at all: no columns to scroll to.
    if (oldRows == 0) {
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
