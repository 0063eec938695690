#include "ui/StatusLabel.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>

namespace quelmor {

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    // Opaque: a new text repaints the label alone, never what lies beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusLabel::showNow(const QString& text)
{
    setText(text);
    repaint();
}

void StatusLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        glyphs_.reset();
    QLabel::changeEvent(event);
}

void StatusLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    if (!paintGlyphRun(painter)) {
        painter.end();
        QLabel::paintEvent(event);
    }
}

bool StatusLabel::paintGlyphRun(QPainter& painter)
{
    const QString label = text();
    if (textFormat() != Qt::PlainText || wordWrap() || label.isEmpty() || !isEnabled() ||
        frameWidth() != 0 || margin() != 0 || indent() > 0 ||
        !(font().styleStrategy() & QFont::PreferNoShaping) || layoutDirection() != Qt::LeftToRight)
        return false;
    if (!glyphs_)
        glyphs_ = std::make_unique<LineGlyphs>(font());
    if (!glyphs_->isValid() || !glyphs_->layOut(label, line_))
        return false;
    const QRawFont& rawFont = glyphs_->rawFont();
    const qreal width = line_.width;

    // Placed as QPainter::drawText places one line in a rectangle.
    const QRect area = contentsRect();
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal height = rawFont.ascent() + rawFont.descent();
    qreal x = area.x();
    if (align & Qt::AlignRight)
        x += area.width() - width;
    else if (align & Qt::AlignHCenter)
        x += (area.width() - width) / 2;
    qreal y = area.y();
    if (align & Qt::AlignBottom)
        y += area.height() - height;
    else if (align & Qt::AlignVCenter)
        y += (area.height() - height) / 2;

    QGlyphRun run;
    run.setRawFont(rawFont);
    run.setGlyphIndexes(line_.glyphs);
    run.setPositions(line_.positions);

    if (width > area.width() || height > area.height())
        painter.setClipRect(area);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    painter.setPen(QPen(palette().brush(group, foregroundRole()), 0));
    painter.drawGlyphRun(QPointF(x, y + rawFont.ascent()), run);
    return true;
}

} // namespace quelmor
