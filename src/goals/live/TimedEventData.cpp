// The process's TimedEventData.
#include "goals/live/TimedEventData.h"

namespace qf::app {

namespace {
TimedEventData* s_InstalledTimedEvents = nullptr;
}

TimedEventData* TimedEventData::Get()
{
    struct GameTimedEventData final : TimedEventData {};
    static GameTimedEventData s_GameTimedEvents;
    return s_InstalledTimedEvents ? s_InstalledTimedEvents : &s_GameTimedEvents;
}

void TimedEventData::Install(TimedEventData* data)
{
    s_InstalledTimedEvents = data;
}

} // namespace qf::app
