#include "ui/LogoDelegate.h"

#include "ui/LogoImages.h"
#include "ui/StationModel.h"
#include "ui/StationView.h"

#include <QPainter>

namespace quelmor {
namespace {

// The frame is drawn over the picture: lines of the highlight colour round
// the edge, wide enough to see at a glance, and inside them one line of the
// colour text on the highlight takes, so that the frame stands out also on a
// logo in the highlight's own colour.
constexpr int kHighlightLines = 2;

} // namespace

LogoDelegate::LogoDelegate(const StationModel& model, LogoImages& images, QObject* parent)
    : QAbstractItemDelegate(parent), model_(model), images_(images)
{}

void LogoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const auto station = model_.stationAt(index);
    if (!station || !model_.hasLogo(*station))
        return;
    const QRect logo(option.rect.topLeft() + QPoint(StationView::kMargin, StationView::kMargin),
                     QSize(StationView::kLogoWidth, StationView::kLogoHeight));
    const QImage image = images_.image(model_.stations()[*station].logoDigest);
    if (!image.isNull())
        painter->drawImage(logo.topLeft(), image,
                           QRect(QPoint(), image.size().boundedTo(logo.size())));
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

QSize LogoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {StationView::kCellWidth, StationView::kCellHeight};
}

} // namespace quelmor
