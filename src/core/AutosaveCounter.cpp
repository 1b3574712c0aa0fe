/*
 * Advances the counter, wrapping after kLastTick, except when busy; true on reaching the saving
 * tick.
 */
#include "core/AutosaveCounter.h"

namespace tv {

bool TAutosaveCounter::Tick(bool busy)
{
    if (busy)
        return false;
    m_ticks = m_ticks >= kLastTick ? 0 : m_ticks + 1;
    return m_ticks == kSavingTick;
}

} // namespace tv
