#include "Form.h"

#include "AutoScrollClient.h"

#include <QResizeEvent>
#include <QScrollArea>

namespace quelmor {

TForm::TForm(QWidget* parent)
    : QWidget(parent), scrollArea_(new QScrollArea(this)), client_(new AutoScrollClient)
{
    // No layout: a layout would impose the scroll area's minimum size on the
    // window, and the window must be able to take any client size.
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setWidget(client_);
}

QWidget* TForm::ClientArea() const
{
    return client_;
}

int TForm::ClientWidth() const
{
    return scrollArea_->viewport()->width();
}
int TForm::ClientHeight() const
{
    return scrollArea_->viewport()->height();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    scrollArea_->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

void TForm::SetClientWidth(int width)
{
    resize(width, height());
}
void TForm::SetClientHeight(int height)
{
    resize(width(), height);
}

} // namespace quelmor
