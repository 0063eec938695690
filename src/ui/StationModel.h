#pragma once

#include "catalogue/Station.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelmor {

// The stations in catalogue order, as the cells of a grid of a fixed number of
// columns: station i stands in row i / columns, column i % columns. A cell
// whose logo is shown is enabled; every other cell, the gaps of stations
// without a logo included, is empty. The rows reach as far as the last
// station whose logo is shown, so the grid scrolls exactly as far as there is
// a logo to reach.
class StationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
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
    bool hasLogo(std::size_t station) const { return hasLogo_[station]; }

    // Shows these stations' logos; they come in catalogue order.
    void showLogos(const std::vector<std::size_t>& shown);

private:
    std::vector<Station> stations_;
    std::vector<bool> hasLogo_;
    int columns_;
    int rows_ = 0;
    bool columnsShown_ = false;
};

} // namespace quelmor
