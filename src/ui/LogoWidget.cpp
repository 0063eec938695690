#include "ui/LogoWidget.h"

#include "ui/MessageBoxes.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace quelmor {

LogoWidget::LogoWidget(Station station, JpegPicture picture, QWidget* parent)
    : QWidget(parent), station_(std::move(station)), picture_(std::move(picture))
{}

void LogoWidget::paintEvent(QPaintEvent*)
{
    if (!decoded_) {
        JpegDecoding decoding = picture_.decode(size());
        decoded_ = std::move(decoding.image);
        // A modal box must not open inside a paint: report once, afterwards.
        if (decoding.error)
            QMetaObject::invokeMethod(
                this, [error = decoding.error] { showException(error); }, Qt::QueuedConnection);
    }
    if (!decoded_->isNull())
        QPainter(this).drawImage(0, 0, *decoded_);
}

void LogoWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
}

void LogoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !std::exchange(leftPressed_, false))
        return;
    if (rect().contains(event->position().toPoint()))
        emit clicked(station_);
}

void LogoWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click arrives here rather than as a press;
    // the release after it must not be a click (QWidget's default would make it one).
    if (event->button() == Qt::LeftButton)
        leftPressed_ = false;
}

} // namespace quelmor
