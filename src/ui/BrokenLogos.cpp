// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/BrokenLogos.h"

#include "core/TerminalText.h"
#include "platform/linux/DisplayText.h"
#include "ui/MessageBoxes.h"

#include <QMessageBox>

namespace quelmor {
namespace {

// A line of the details shows some hundred characters; a name of megabytes
// would only be laid out.
constexpr std::size_t kMaxNameBytes = 256;

// A list of more stations than a few screens hold is read by no one, and is
// laid out anew whenever more are found; the log has them all.
constexpr std::size_t kMaxListed = 500;

} // namespace

QMessageBox* BrokenLogos::add(std::string_view stationName, const std::exception_ptr& error)
{
    std::string lines =
        std::string(leadingPart(stationName, kMaxNameBytes)) + ": " + exceptionDisplayText(error);
    if (const std::string details = exceptionDetails(error); !details.empty())
        lines += "\n" + details;
    QMessageBox* opened = nullptr;
    // One box a start, for the first: a catalogue of many broken logos
    // would otherwise bury the window under boxes.
    if (!std::exchange(opened_, true)) {
        logLine(exceptionDisplayText(error));
        box_ = opened = showException(error, window_);
    }
    logLines(lines);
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
    box_->setDetailedText(displayText(shown));
}

} // namespace quelmor
