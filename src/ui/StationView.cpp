// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationView.h"

#include "platform/linux/DisplayText.h"
#include "ui/GridMetrics.h"
#include "ui/StationModel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <utility>

namespace quelmor {

StationView::StationView(QWidget* parent) : QTableView(parent)
{
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(GridMetrics::kCellWidth);
    verticalHeader()->setDefaultSectionSize(GridMetrics::kCellHeight);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setTabKeyNavigation(true);
    // A click must not scroll the grid; the keyboard's moves scroll to the
    // frame themselves.
    setAutoScroll(false);
    // Where no logo is, the window shows through, as around the grid.
    viewport()->setBackgroundRole(QPalette::Window);
}

void StationView::setStationModel(StationModel* model)
{
    model_ = model;
    setModel(model);
}

QModelIndex StationView::indexAt(const QPoint& point) const
{
    const QModelIndex index = QTableView::indexAt(point);
    if (!index.flags().testFlag(Qt::ItemIsEnabled))
        return {};
    return GridMetrics::logoIn(visualRect(index)).contains(point) ? index : QModelIndex();
}

std::optional<std::size_t> StationView::currentStation() const
{
    if (!model_)
        return std::nullopt;
    const auto station = model_->stationAt(currentIndex());
    if (!station || !model_->isShown(*station))
        return std::nullopt;
    return station;
}

std::optional<std::size_t> StationView::firstLogo() const
{
    const std::size_t count = model_->stations().size();
    for (std::size_t i = 0; i < count; ++i)
        if (model_->isShown(i))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> StationView::lastLogo() const
{
    for (std::size_t i = model_->stations().size(); i-- > 0;)
        if (model_->isShown(i))
            return i;
    return std::nullopt;
}

// The logo the move leads to from a station's logo; none where it stops.
std::optional<std::size_t> StationView::neighbour(std::size_t from, CursorAction action) const
{
    const std::size_t count = model_->stations().size();
    const auto columns = std::size_t(model_->columns());
    const std::size_t rowStart = from - from % columns;
    const auto scan = [this](std::size_t i, std::size_t end, std::ptrdiff_t step) {
        for (; i != end; i += std::size_t(step))
            if (model_->isShown(i))
                return std::optional<std::size_t>(i);
        return std::optional<std::size_t>();
    };
    switch (action) {
    case MoveNext:
        if (const auto next = scan(from + 1, count, 1))
            return next;
        return firstLogo();
    case MovePrevious:
        if (const auto previous = from > 0 ? scan(from - 1, std::size_t(-1), -1) : std::nullopt)
            return previous;
        return lastLogo();
    case MoveLeft:
        return from > rowStart ? scan(from - 1, rowStart - 1, -1) : std::nullopt;
    case MoveRight:
        return scan(from + 1, std::min(rowStart + columns, count), 1);
    case MoveUp:
        for (std::size_t i = from; i >= columns;)
            if (model_->isShown(i -= columns))
                return i;
        return std::nullopt;
    case MoveDown:
        for (std::size_t i = from + columns; i < count; i += columns)
            if (model_->isShown(i))
                return i;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QModelIndex StationView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!model_)
        return {};
    const auto from = currentStation();
    // From no framed logo, every move goes to the first logo, Shift+Tab to the last.
    const auto to = from ? neighbour(*from, action).value_or(*from)
                         : (action == MovePrevious ? lastLogo() : firstLogo());
    return to ? model_->indexOf(*to) : QModelIndex();
}

void StationView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Space let go on another logo than it was pressed on chooses neither.
    spacePressed_ = false;
    if (current.isValid())
        scrollTo(current);
}

void StationView::keyPressEvent(QKeyEvent* event)
{
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key held down repeats its press: one choice per press.
        if (!event->isAutoRepeat())
            choose(currentIndex());
        return event->accept();
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            spacePressed_ = currentIndex().isValid();
        return event->accept();
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // These scroll the grid and leave the frame where it is.
        return QAbstractScrollArea::keyPressEvent(event);
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Tab:
        action = MoveNext;
        break;
    case Qt::Key_Backtab:
        action = MovePrevious;
        break;
    default:
        return event->ignore();
    }
    const QModelIndex to = moveCursor(action, event->modifiers());
    if (!to.isValid())
        return event->ignore();
    selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
    event->accept();
}

void StationView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat())
        return QTableView::keyReleaseEvent(event);
    if (std::exchange(spacePressed_, false))
        choose(currentIndex());
    event->accept();
}

void StationView::focusInEvent(QFocusEvent* event)
{
    // Unlike other item views, the grid frames no logo of its own accord when
    // it takes the focus: only the keyboard's moves frame one.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void StationView::focusOutEvent(QFocusEvent* event)
{
    spacePressed_ = false;
    QTableView::focusOutEvent(event);
}

void StationView::mousePressEvent(QMouseEvent* event)
{
    forgetCurrent();
    pressed_ =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    event->accept();
}

void StationView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex pressed = std::exchange(pressed_, {});
    if (pressed.isValid() && indexAt(event->position().toPoint()) == pressed)
        choose(pressed);
}

void StationView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click arrives here rather than as a press;
    // the release after it is no click.
    forgetCurrent();
    if (event->button() == Qt::LeftButton)
        pressed_ = QModelIndex();
    event->accept();
}

void StationView::mouseMoveEvent(QMouseEvent* event)
{
    // No dragging over the grid: it has nothing to select.
    event->accept();
}

void StationView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard, the menu is the framed logo's.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = fromKeyboard ? currentIndex() : indexAt(event->pos());
    const auto station = model_ ? model_->stationAt(index) : std::nullopt;
    if (!station || !model_->isShown(*station))
        return event->ignore();
    const QPoint at =
        fromKeyboard ? viewport()->mapToGlobal(visualRect(index).center()) : event->globalPos();
    // Shown, not run: the event loop goes on, and the menu goes when it closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::size_t chosen = *station;
    connect(menu->addAction(tr("Play")), &QAction::triggered, this,
            [this, chosen] { emit stationChosen(chosen); });
    connect(menu->addAction(tr("Copy Stream Address")), &QAction::triggered, this, [this, chosen] {
        QGuiApplication::clipboard()->setText(
            displayText(std::string_view(model_->stations()[chosen].streamUrl.c_str())));
    });
    menu->popup(at);
    event->accept();
}

void StationView::choose(const QModelIndex& index)
{
    if (!model_)
        return;
    if (const auto station = model_->stationAt(index); station && model_->isShown(*station))
        emit stationChosen(*station);
}

void StationView::forgetCurrent()
{
    if (selectionModel())
        selectionModel()->clearCurrentIndex();
}

} // namespace quelmor
