#pragma once

#include <QElapsedTimer>
#include <chrono>

namespace quelmor {

// Long work on the GUI thread (loading a catalogue of a million stations,
// laying out its grid) lets the window's events through now and then, so that
// it repaints, moves and can be closed meanwhile.
class EventPump
{
public:
    // Often enough that a window answers well within a fifth of a second,
    // seldom enough that the work's own pace hardly changes.
    static constexpr std::chrono::milliseconds kInterval{50};

    EventPump();

    // Handles the pending events when the last round is an interval ago.
    void pumpIfDue();

private:
    QElapsedTimer sinceLast_;
};

} // namespace quelmor
