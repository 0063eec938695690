// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemDelegate>

namespace quelmor {

class LogoImages;
class StationModel;

// Paints a station's cell: its logo at its natural size from two pixels in,
// neither scaled nor centred, cut off at 192 by 64; where the picture does not
// reach, the window shows through. A station whose logo is missing, failed
// its check or cannot be decoded gets a tile of that size with its name. The
// mark of the station that plays, and the keyboard's frame, are drawn over
// either.
class LogoDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    LogoDelegate(const StationModel& model, LogoImages& images, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static void paintTile(QPainter* painter, const QRect& tile, const QStyleOptionViewItem& option,
                          const QString& name);

    const StationModel& model_;
    LogoImages& images_;
};

} // namespace quelmor
