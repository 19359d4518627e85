// The process's PhaseTimingData.
#include "people/live/PhaseTimingData.h"

namespace qf::app {

PhaseTimingData* PhaseTimingData::GetInstance()
{
    static PhaseTimingData s_Instance;
    return &s_Instance;
}

} // namespace qf::app
