// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationView.h"

#include "launcher/Grid.h"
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
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <utility>

namespace quelmor {

StationView::StationView(QWidget* parent) : QTableView(parent)
{
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(GridGeometry::kCellWidth);
    verticalHeader()->setDefaultSectionSize(GridGeometry::kCellHeight);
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

// The stations shown so far, laid out as the grid lays them out: the keys move
// among them alone.
GridGeometry StationView::shownGrid() const
{
    return GridGeometry(model_->columns(), model_->shownCount());
}

QModelIndex StationView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!model_)
        return {};
    GridMove move;
    switch (action) {
    case MoveLeft:
        move = GridMove::Left;
        break;
    case MoveRight:
        move = GridMove::Right;
        break;
    case MoveUp:
        move = GridMove::Up;
        break;
    case MoveDown:
        move = GridMove::Down;
        break;
    case MoveNext:
        move = GridMove::Next;
        break;
    case MovePrevious:
        move = GridMove::Previous;
        break;
    default:
        return currentIndex();
    }
    const auto to = shownGrid().moveFrom(currentStation(), move);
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
    case Qt::Key_Escape:
        if (!event->isAutoRepeat())
            emit stopChosen();
        return event->accept();
    case Qt::Key_PageUp:
        return scroll(GridScroll::PageUp, event);
    case Qt::Key_PageDown:
        return scroll(GridScroll::PageDown, event);
    case Qt::Key_Home:
        return scroll(GridScroll::Home, event);
    case Qt::Key_End:
        return scroll(GridScroll::End, event);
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

// These keys scroll the grid and leave the frame where it is.
void StationView::scroll(GridScroll key, QKeyEvent* event)
{
    event->accept();
    if (!model_)
        return;
    const QSize client = viewport()->size();
    const GridPoint to =
        shownGrid().scrolledBy(key, {horizontalScrollBar()->value(), verticalScrollBar()->value()},
                               {client.width(), client.height()});
    // The bars keep their values within their ranges.
    horizontalScrollBar()->setValue(int(std::clamp<std::int64_t>(to.x, 0, INT_MAX)));
    verticalScrollBar()->setValue(int(std::clamp<std::int64_t>(to.y, 0, INT_MAX)));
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
    // Esc shown as the key for it, not made one: in the menu, Esc closes it.
    QAction* stop = menu->addAction(
        tr("Stop") + u'\t' + QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText));
    stop->setEnabled(model_->playing().has_value());
    connect(stop, &QAction::triggered, this, &StationView::stopChosen);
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
