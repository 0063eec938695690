// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace quelmor {

// A thin bar along the bottom edge of the window that fills as a long step
// goes on; shown only while there is such a step. A step can report
// thousands of times a second, and each paint on a display server costs a
// round trip, so the bar is painted only when its filled part grows by a
// pixel, and at most twenty times a second.
class ProgressStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 3;

    explicit ProgressStrip(QWidget* parent = nullptr);

    // Shows the fraction, or hides the strip once `done` reaches `total`.
    void setProgress(qint64 done, qint64 total);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int filledWidth() const;

    double fraction_ = 0;
    int painted_ = -1;
    QElapsedTimer sincePaint_;
    QTimer nextFrame_;
};

} // namespace quelmor
