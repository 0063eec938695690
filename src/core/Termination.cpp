/*
 * Sets one process-wide flag before signalling, so slots already find termination requested.
 */
#include "core/Termination.h"

namespace quelmor {

Termination& Termination::instance()
{
    static Termination termination;
    return termination;
}

void Termination::request()
{
    if (requested_)
        return;
    requested_ = true;
    emit requested();
}

} // namespace quelmor
