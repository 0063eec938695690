#pragma once

#include <string_view>

class QLabel;

namespace quelmor {

// Sets the status label's text and paints it at once, so each step's text is on
// screen before the step keeps the thread busy.
void ShowStatus(QLabel* label, std::string_view text);

} // namespace quelmor
