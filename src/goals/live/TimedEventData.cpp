// The process's TimedEventData.
#include "goals/live/TimedEventData.h"

namespace qf::app {

TimedEventData* TimedEventData::Get()
{
    static TimedEventData s_Instance;
    return &s_Instance;
}

} // namespace qf::app
