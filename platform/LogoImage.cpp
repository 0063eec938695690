#include "LogoImage.h"

#include "MessageBoxes.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace quelmor {

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
    // A control made after its window was shown would otherwise stay hidden.
    if (parent)
        show();
}

void TImage::setPicture(const TJPEGImage& picture)
{
    picture_ = picture;
    decoded_.reset();
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (!decoded_) {
        JpegDecoding decoding = picture_.Decode();
        decoded_ = std::move(decoding.image);
        // A modal box must not open inside a paint: report once, afterwards.
        if (decoding.error)
            QMetaObject::invokeMethod(
                this, [error = decoding.error] { showException(error); }, Qt::QueuedConnection);
    }
    if (!decoded_->isNull())
        QPainter(this).drawImage(0, 0, *decoded_);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftPressed_ = true;
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !std::exchange(leftPressed_, false))
        return;
    if (rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click arrives here rather than as a press;
    // the release after it must not be a click (QWidget's default would make it one).
    if (event->button() == Qt::LeftButton)
        leftPressed_ = false;
}

} // namespace quelmor
