// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launcher/Grid.h"

#include <QPersistentModelIndex>
#include <QTableView>

namespace quelmor {

class StationModel;

// The grid of station logos: a cell per station, its logo or the tile of a
// station without one in it (GridMetrics). Only a logo or tile takes clicks,
// not the gaps around it nor the cell of a station not shown yet.
//
// The keyboard moves a frame from logo to logo as GridGeometry::moveFrom
// decides, among the stations shown so far; Page Up, Page Down, Home and End
// scroll the grid as GridGeometry::scrolledBy decides. Enter, or Space when let
// go, chooses the framed logo, once per press however long the key is held.
// A click chooses a logo without framing it and takes the frame away. The
// context menu of a logo, by the mouse or the menu key, plays the station,
// stops the one playing, or copies its stream address; Esc stops the station
// playing too.
class StationView : public QTableView
{
    Q_OBJECT
public:
    explicit StationView(QWidget* parent = nullptr);

    void setStationModel(StationModel* model);
    StationModel* stationModel() const { return model_; }

    // The cell's logo only: a point in the gaps, or in the cell of a station
    // without a logo, is in no cell.
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // A logo was clicked, or chosen with Enter, Space or its menu.
    void stationChosen(std::size_t station);
    // Stop was chosen, in a logo's menu or with Esc.
    void stopChosen();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<std::size_t> currentStation() const;
    GridGeometry shownGrid() const;
    void scroll(GridScroll key, QKeyEvent* event);
    void choose(const QModelIndex& index);
    void forgetCurrent();

    StationModel* model_ = nullptr;
    QPersistentModelIndex pressed_;
    bool spacePressed_ = false;
};

} // namespace quelmor
