// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SecondsText.h"

namespace quelmor {

std::string secondsText(std::chrono::milliseconds time)
{
    const auto count = time.count();
    std::string text = std::to_string(count / 1000);
    if (const auto fraction = count % 1000; fraction != 0) {
        // Adding 1000 keeps leading zeros: 1050 ms leaves 50, "1050" becomes "050", then "05",
        // giving "1.05 s".
        std::string digits = std::to_string(1000 + fraction).substr(1);
        // A nonzero fraction has a nonzero digit, which stops this loop.
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    return text + " s";
}

} // namespace quelmor
