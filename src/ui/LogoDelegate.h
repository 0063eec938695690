#pragma once

#include <QAbstractItemDelegate>

namespace quelmor {

class LogoImages;
class StationModel;

// Paints a station's cell: its logo at its natural size from two pixels in,
// neither scaled nor centred, cut off at 192 by 64; where the picture does not
// reach, the window shows through. The keyboard's frame is drawn over it.
class LogoDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    LogoDelegate(const StationModel& model, LogoImages& images, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const StationModel& model_;
    LogoImages& images_;
};

} // namespace quelmor
