// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemDelegate>

namespace quelmor {

// Paints a station's cell from what the model gives of it: its logo's image
// at its natural size from two pixels in, neither scaled nor centred, cut off
// at 192 by 64 (where the picture does not reach, the window shows through);
// a cell whose image is on its way is left so until it comes. A station
// without a logo to show gets a tile of that size with its name. The
// keyboard's frame is drawn over either. Nothing is read or decoded here.
class LogoDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit LogoDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static void paintTile(QPainter* painter, const QRect& tile, const QStyleOptionViewItem& option,
                          const QString& name);
};

} // namespace quelmor
