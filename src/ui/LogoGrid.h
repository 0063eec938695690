#pragma once

#include "catalogue/Station.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace quelmor {

class LogoCache;
class LogoWidget;

// The scrolled surface of the main window, on which the station logos stand in
// a grid of cells, one cell per station in catalogue order. It grows to take in
// every widget placed on it, so the scroll area around it offers bars exactly
// when one lies outside the visible part; widgets never move after layout, so
// it only grows.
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

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeIn(const QRect& geometry);
};

} // namespace quelmor
