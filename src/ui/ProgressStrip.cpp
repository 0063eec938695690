#include "ui/ProgressStrip.h"

#include <QPainter>

namespace quelmor {

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void ProgressStrip::setProgress(qint64 done, qint64 total)
{
    if (total <= 0 || done >= total) {
        hide();
        return;
    }
    fraction_ = double(std::max<qint64>(done, 0)) / double(total);
    update();
    show();
}

void ProgressStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int filled = int(fraction_ * width());
    painter.fillRect(0, 0, filled, height(), palette().color(QPalette::Highlight));
    painter.fillRect(filled, 0, width() - filled, height(), palette().color(QPalette::Mid));
}

} // namespace quelmor
