// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusLabel.h"

#include "core/ShownText.h"
#include "platform/linux/DisplayText.h"

#include <QScreen>
#include <algorithm>

namespace quelmor {
namespace {

// When the screen does not say how often it shows a frame: 60 times a second.
constexpr std::chrono::milliseconds kDefaultFrameInterval{16};

} // namespace

StatusLabel::StatusLabel(QWidget* parent) : QLabel(parent)
{
    // Like a classic label it is opaque: a new text repaints the label alone,
    // never what lies beneath it.
    setAutoFillBackground(true);
    nextFrame_.setSingleShot(true);
    connect(&nextFrame_, &QTimer::timeout, this, &StatusLabel::apply);
}

void StatusLabel::showPaced(std::string_view text)
{
    pending_ = shownText(text);
    const auto interval = frameInterval();
    const auto since = std::chrono::milliseconds(sincePaint_.isValid() ? sincePaint_.elapsed() : 0);
    if (!sincePaint_.isValid() || since >= interval) {
        nextFrame_.stop();
        apply();
    } else if (!nextFrame_.isActive()) {
        nextFrame_.start(interval - since);
    }
}

void StatusLabel::flush()
{
    nextFrame_.stop();
    apply();
    if (unpainted_)
        repaint();
}

void StatusLabel::apply()
{
    if (!pending_)
        return;
    setText(displayText(*std::exchange(pending_, std::nullopt)));
    unpainted_ = true;
}

void StatusLabel::paintEvent(QPaintEvent* event)
{
    sincePaint_.start();
    unpainted_ = false;
    QLabel::paintEvent(event);
}

std::chrono::milliseconds StatusLabel::frameInterval() const
{
    const QScreen* shownOn = screen();
    const qreal rate = shownOn ? shownOn->refreshRate() : 0;
    if (rate < 1)
        return kDefaultFrameInterval;
    return std::clamp(std::chrono::milliseconds(qRound64(1000 / rate)),
                      std::chrono::milliseconds(1), std::chrono::milliseconds(100));
}

} // namespace quelmor
