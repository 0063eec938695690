// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BrokenLogos.h"

#include "core/ShownText.h"
#include "core/TerminalText.h"
#include "platform/linux/DisplayText.h"
#include "ui/MessageBoxes.h"

#include <QMessageBox>

namespace quelmor {
namespace {

// A list of more stations than a few screens hold is read by no one, and is
// laid out anew whenever more are found; the log has them all.
constexpr std::size_t kMaxListed = 500;

} // namespace

QMessageBox* BrokenLogos::add(std::string_view stationName, const std::exception_ptr& error)
{
    std::string told = exceptionDisplayText(error);
    if (const std::string details = exceptionDetails(error); !details.empty())
        told += "\n" + details;
    // The box shows as much of the name as a window shows, the log all of it.
    std::string lines = shownText(stationName) + ": " + told;
    QMessageBox* opened = nullptr;
    // One box a start, for the first: a catalogue of many broken logos
    // would otherwise bury the window under boxes.
    if (!std::exchange(opened_, true)) {
        logLine(exceptionDisplayText(error));
        box_ = opened = showException(error, window_);
    }
    logLines(std::string(stationName) + ": " + told);
    if (!box_)
        return opened;
    if (listed_ < kMaxListed) {
        details_ += (details_.empty() ? "" : "\n") + lines;
        ++listed_;
    } else {
        ++unlisted_;
    }
    return opened;
}

void BrokenLogos::showDetails()
{
    if (!box_)
        return;
    std::string shown = details_;
    if (unlisted_ > 0)
        shown += "\n... and " + std::to_string(unlisted_) + " more, written to the log";
    box_->setDetailedText(displayText(shownLines(shown)));
}

} // namespace quelmor
