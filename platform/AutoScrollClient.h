#pragma once

#include <QWidget>

namespace quelmor {

// The scrolled surface of a form: it grows to take in every child control, so
// the scroll area around it offers bars exactly when a control lies outside the
// visible part. Controls never move after layout, so it only grows.
class AutoScrollClient : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeIn(const QRect& geometry);
};

} // namespace quelmor
