// The construction-coins event read from the clock and the trigger store.
#include "data/ConstructionCoinsEvent.h"

#include "data/Triggers.h"
#include "game/Time.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

bool IsConstructionCoinsEventRunning()
{
    // Before the server's time is known the event's window cannot be judged.
    if (Time::m_Time.IsWaitingForServer())
        return false;
    // Every price on screen asks this: asking must not use up a one-shot
    // event trigger, or the event would end at the first price shown.
    Symbol value;
    return Triggers::Get().IsActive(Symbol(EVENT_CONSTRUCTION_COINS_TIMED), value);
}

} // namespace qf::app
