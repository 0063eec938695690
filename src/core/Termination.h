#pragma once

#include <QObject>

namespace quelmor {

// The process-wide request to terminate (closing the main window makes it).
// Transfers abandon themselves when it is made, and a message box shown in
// this state closes by itself; the program ends once control is back in the
// main event loop.
class Termination : public QObject
{
    Q_OBJECT
public:
    static Termination& instance();

    // Idempotent: the first call sets the state and emits requested().
    void request();
    bool isRequested() const { return requested_; }

    // Only for tests, which run several start-ups in one process.
    void reset() { requested_ = false; }

signals:
    void requested();

private:
    Termination() = default;
    bool requested_ = false;
};

inline bool terminateRequested()
{
    return Termination::instance().isRequested();
}

} // namespace quelmor
