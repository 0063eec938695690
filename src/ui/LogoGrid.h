#pragma once

#include "catalogue/Station.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

namespace quelmor {

class LogoCache;
class LogoWidget;

// The scrolled surface of the main window, on which the station logos stand in
// a grid of cells, one cell per station in catalogue order. It grows to take in
// every widget placed on it, so the scroll area around it offers bars exactly
// when one lies outside the visible part; widgets never move after layout, so
// it only grows.
//
// The keyboard moves from logo to logo in grid order: Tab and Shift+Tab go
// on to the next and previous logo, round from the last to the first; the
// arrows go to the nearest logo left or right in the row, or up or down in
// the column, and stay where there is none. The grid itself holds the focus
// while no logo has it: at the start, and after a click anywhere on it.
class LogoGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCellWidth = 195;
    static constexpr int kCellHeight = 67;
    static constexpr int kLogoWidth = 192;
    static constexpr int kLogoHeight = 64;
    static constexpr int kMargin = 2;

    explicit LogoGrid(QWidget* parent = nullptr);

    // Places a logo in the cell of each station whose cached logo file matches
    // its digest text; other cells stay empty. Column and row counts below 1
    // count as 1. The window's events are let through meanwhile, and a
    // request to terminate ends the layout. Before the first logo is placed,
    // clientSizeNeeded() asks for a client area of the grid's columns and
    // rows. Raises the OpenError of a logo file another program holds and the
    // JpegError of a logo that is no JPEG, leaving the logos placed before it.
    void build(const std::vector<Station>& stations, const LogoCache& cache, std::int32_t columns,
               std::int32_t rows);

    QList<LogoWidget*> logos() const;

signals:
    void clientSizeNeeded(QSize size);
    void stationClicked(const quelmor::Station& station);
    // The keyboard moved the focus to this logo, or kept it there at an edge.
    void logoFocused(quelmor::LogoWidget* logo);

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct PlacedLogo
    {
        std::int64_t cell; // the station's index
        LogoWidget* logo;
    };

    void takeIn(const QRect& geometry);
    std::optional<std::size_t> focusedLogo() const;
    std::optional<std::size_t> neighbour(std::size_t from, int key) const;
    void focusLogo(std::size_t index, Qt::FocusReason reason);

    std::int64_t columns_ = 1;
    std::vector<PlacedLogo> placed_; // in cell order
};

} // namespace quelmor
