#pragma once

#include <QWidget>

namespace quelmor {

// A thin bar along the bottom edge of the window that fills as a long step
// goes on; shown only while there is such a step.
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
    double fraction_ = 0;
};

} // namespace quelmor
