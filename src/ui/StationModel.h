// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/Station.h"
#include "ui/LogoImages.h"

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelmor {

// The stations in catalogue order, as the cells of a grid of a fixed number of
// columns: station i stands in row i / columns, column i % columns. A station
// is shown once its logo has been checked: with its logo when the logo passed,
// else as a tile with its name, so that it can be played all the same. The
// cells of shown stations are enabled; those not checked yet are empty. The
// rows reach as far as the last station shown.
//
// A shown cell gives its station's name (Qt::DisplayRole, for its tile),
// whether it shows a logo (HasLogoRole: false for a tile) and the logo's
// image (Qt::DecorationRole). The images are those workers made and handed
// over (takeImages()), as many as LogoImages holds; a cell whose image is not
// held has none until it comes: the model asks for it (imagesWanted()) and
// tells the cell when it is taken. A logo found to have no image to show
// after all makes its cells tiles.
//
// The station playing (or paused) is marked: PlayingRole is true for its
// cell, and its tooltip and accessible description say that it plays.
class StationModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        // bool: the cell shows a logo, or waits for its image; else a tile.
        HasLogoRole = Qt::UserRole,
        // bool: the cell's station is the one playing or paused.
        PlayingRole
    };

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
    // The stations shown so far: always the first ones.
    std::size_t shownCount() const { return shown_; }
    bool hasLogo(std::size_t station) const { return hasLogo_[station]; }

    // Shows the stations before `upTo`, those in `withLogo` (in catalogue
    // order) with their logos, the others as tiles. Stations shown stay as
    // they are.
    void show(std::size_t upTo, const std::vector<std::size_t>& withLogo);
    // Takes the images a worker made; the cells that waited for them are
    // painted anew.
    void takeImages(const std::vector<quelmor::LogoImage>& images);
    // Marks the station that plays, or is paused; none when nothing does.
    void setPlaying(std::optional<std::size_t> station, bool paused = false);
    std::optional<std::size_t> playing() const { return playing_; }

signals:
    // The images of these logos are wanted for cells that came into view.
    void imagesWanted(const std::vector<std::string>& digests);

private:
    QVariant image(std::size_t station) const;
    bool showsLogo(std::size_t station) const;
    void changedCell(std::optional<std::size_t> station);

    std::vector<Station> stations_;
    // Changed by painting, which holds only a const model: an image painted
    // is the last one let go, and one missing is asked for.
    LogoImages* images_;
    std::vector<bool> hasLogo_;
    std::size_t shown_ = 0;
    int columns_;
    int rows_ = 0;
    bool columnsShown_ = false;
    std::optional<std::size_t> playing_;
    bool paused_ = false;
};

} // namespace quelmor
