// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QObject>
#include <chrono>
#include <string>
#include <vector>

namespace quelmor {
class MainWindow;
}

// Shows the window and runs the event loop, as the program does, until the
// window's start has run out: the grid built or the start failed. False when
// that did not happen in time.
bool runStart(quelmor::MainWindow& window,
              std::chrono::milliseconds patience = std::chrono::seconds(30));

// Shows the window and runs the application's event loop until the program
// would end; false when it did not end in time.
bool runProgram(quelmor::MainWindow& window,
                std::chrono::milliseconds patience = std::chrono::seconds(30));

QLabel& statusLabelOf(const quelmor::MainWindow& window);

// The label's text at each of its paints, each change once: every status text
// must be painted when it is set.
class PaintedTexts : public QObject
{
public:
    explicit PaintedTexts(QLabel& label);
    std::vector<std::string> texts;
    // When the label was last painted.
    std::chrono::steady_clock::time_point lastPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
