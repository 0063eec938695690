// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgressStrip.h"

#include <QPainter>
#include <chrono>

namespace quelmor {
namespace {

// A bar that grows a pixel at a time looks smooth at twenty steps a second,
// and each step it is not painted is one paint fewer on the display server
// while the update needs the processor.
constexpr std::chrono::milliseconds kFrame{50};

} // namespace

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    nextFrame_.setSingleShot(true);
    connect(&nextFrame_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    hide();
}

void ProgressStrip::setProgress(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total) {
        nextFrame_.stop();
        painted_ = -1;
        hide();
        return;
    }
    fraction_ = double(std::max<qint64>(done, 0)) / double(total);
    if (isHidden()) {
        show();
        return;
    }
    if (filledWidth() == painted_ || nextFrame_.isActive())
        return;
    const auto since = std::chrono::milliseconds(sincePaint_.isValid() ? sincePaint_.elapsed() : 0);
    if (!sincePaint_.isValid() || since >= kFrame)
        update();
    else
        nextFrame_.start(kFrame - since);
}

int ProgressStrip::filledWidth() const
{
    return int(fraction_ * width());
}

void ProgressStrip::paintEvent(QPaintEvent*)
{
    sincePaint_.start();
    painted_ = filledWidth();
    QPainter painter(this);
    painter.fillRect(0, 0, painted_, height(), palette().color(QPalette::Highlight));
    painter.fillRect(painted_, 0, width() - painted_, height(), palette().color(QPalette::Mid));
}

} // namespace quelmor
