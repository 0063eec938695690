#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quelmor {

// The window's progress line, shown at the display's pace. The update sets a
// status text per step, thousands a second; a display shows a frame every
// ~16 ms, and each paint flushed to the display server costs a round trip.
// So a new text is painted at once when the label has not been painted for a
// frame; otherwise it waits for the next frame (delivered by whatever event
// loop runs then), and the latest text wins. A step that lasts longer than a
// frame is on screen while it runs.
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    // The 8-bit text, cut to what one line of the label can show.
    void showPaced(std::string_view text);

    // Paints the latest text now, if it is not on screen yet: the last text
    // before the grid or a message box is always seen.
    void flush();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::chrono::milliseconds frameInterval() const;
    void apply();

    std::optional<std::string> pending_;
    QElapsedTimer sincePaint_;
    QTimer nextFrame_;
};

} // namespace quelmor
