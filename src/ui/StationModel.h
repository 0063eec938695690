// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelmor {

// The stations in catalogue order, as the cells of a grid of a fixed number of
// columns: station i stands in row i / columns, column i % columns. A station
// is shown once its logo has been checked: with its logo when the logo passed,
// else as a tile with its name, so that it can be played all the same. The
// cells of shown stations are enabled; those not checked yet are empty. The
// rows reach as far as the last station shown.
//
// The station playing (or paused) is marked: kPlayingRole is true for its
// cell, and its tooltip and accessible description say that it plays.
class StationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // bool: the cell's station is the one playing or paused.
    static constexpr int kPlayingRole = Qt::UserRole + 1;

    // Columns below 1 count as 1; a grid wider than a view can scroll through
    // is cut to the widest that it can.
    StationModel(std::vector<Station> stations, std::int32_t columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int columns() const { return columns_; }
    const std::vector<Station>& stations() const { return stations_; }
    // The catalogue index of the station in the cell, if a station is there.
    std::optional<std::size_t> stationAt(const QModelIndex& index) const;
    QModelIndex indexOf(std::size_t station) const;
    bool isShown(std::size_t station) const { return station < shown_; }
    bool hasLogo(std::size_t station) const { return hasLogo_[station]; }

    // Shows the stations before `upTo`, those in `withLogo` (in catalogue
    // order) with their logos, the others as tiles. Stations shown stay as
    // they are.
    void show(std::size_t upTo, const std::vector<std::size_t>& withLogo);

    // Marks the station that plays, or is paused; none when nothing does.
    void setPlaying(std::optional<std::size_t> station, bool paused = false);
    std::optional<std::size_t> playing() const { return playing_; }

private:
    void changedCell(std::optional<std::size_t> station);

    std::vector<Station> stations_;
    std::vector<bool> hasLogo_;
    std::size_t shown_ = 0;
    int columns_;
    int rows_ = 0;
    bool columnsShown_ = false;
    std::optional<std::size_t> playing_;
    bool paused_ = false;
};

} // namespace quelmor
