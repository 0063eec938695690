// SPDX-License-Identifier: GPL-3.0-or-later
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
// ~16 ms, and each paint sent to the display server costs it work. So a new
// text is taken at once when the label has not been painted for a frame, and
// painted at the event loop's next turn; otherwise it waits for the next
// frame, and the latest text wins. Every step lets the event loop run, so a
// step that lasts longer than a frame is on screen while it runs.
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
    // A text was taken and not painted yet.
    bool unpainted_ = false;
    QElapsedTimer sincePaint_;
    QTimer nextFrame_;
};

} // namespace quelmor
