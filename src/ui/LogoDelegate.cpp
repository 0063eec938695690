// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoDelegate.h"

#include "platform/linux/DisplayText.h"
#include "ui/GridMetrics.h"
#include "ui/StationModel.h"

#include <QPainter>

namespace quelmor {
namespace {

// The frame is drawn over the picture: lines of the highlight colour round
// the edge, wide enough to see at a glance, and inside them one line of the
// colour text on the highlight takes, so that the frame stands out also on a
// logo in the highlight's own colour.
constexpr int kHighlightLines = 2;

// Room between a tile's edge and its name.
constexpr int kTilePadding = 8;

} // namespace

LogoDelegate::LogoDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

void LogoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    // A cell without a station shown in it is left empty.
    const QVariant hasLogo = index.data(StationModel::HasLogoRole);
    if (!hasLogo.isValid())
        return;
    const QRect logo = GridMetrics::logoIn(option.rect);
    if (hasLogo.toBool()) {
        const QImage image = qvariant_cast<QImage>(index.data(Qt::DecorationRole));
        if (!image.isNull())
            painter->drawImage(logo.topLeft(), image,
                               QRect(QPoint(), image.size().boundedTo(logo.size())));
    } else {
        paintTile(painter, logo, option, index.data(Qt::DisplayRole).toString());
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        const QColor highlight = option.palette.color(QPalette::Highlight);
        for (int line = 0; line <= kHighlightLines; ++line) {
            painter->setPen(line < kHighlightLines
                                ? highlight
                                : option.palette.color(QPalette::HighlightedText));
            painter->drawRect(logo.adjusted(line, line, -1 - line, -1 - line));
        }
        painter->restore();
    }
}

// A station without a logo that can be shown: its name on a button's face.
void LogoDelegate::paintTile(QPainter* painter, const QRect& tile,
                             const QStyleOptionViewItem& option, const QString& name)
{
    painter->save();
    painter->fillRect(tile, option.palette.color(QPalette::Button));
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(tile.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->setFont(option.font);
    const QRect text = tile.adjusted(kTilePadding, 0, -kTilePadding, 0);
    // Drawn as plain text: a name such as "<b>Rock</b>" is shown as it is named.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(name, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize LogoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return GridMetrics::cell();
}

} // namespace quelmor
