#pragma once

#include "ui/LineGlyphs.h"

#include <QLabel>
#include <memory>

class QPainter;

namespace quelmor {

// The window's progress line: plain text that changes many times a second.
// When the label's font skips shaping and has a glyph for every character, the
// text is drawn as one run of glyphs, placed as QLabel places
// it, without going through the text layout engine each paint; any other text
// or set-up (markup, several lines, a right-to-left or combining character, a
// character only another font has, a frame, a margin, a disabled label) is
// painted by QLabel itself. Like a classic label, it fills its background with
// its palette's background brush, so it is opaque.
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // Sets the text and paints it at once, so that each step's text is on
    // screen before the step keeps the thread busy.
    void showNow(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool paintGlyphRun(QPainter& painter);

    std::unique_ptr<LineGlyphs> glyphs_;
    LineGlyphs::Line line_;
};

} // namespace quelmor
