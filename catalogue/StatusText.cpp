/*
 * Puts a text on a label, doing nothing when it is null.
 */
#include "StatusText.h"

#include "DisplayText.h"

#include <QLabel>

namespace quelmor {

void ShowStatus(QLabel* label, std::string_view text)
{
    if (!label)
        return;
    label->setText(displayText(text));
    label->repaint();
}

} // namespace quelmor
