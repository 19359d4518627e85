// The process's TimeTabler.
#include "goals/live/TimeTabler.h"

namespace qf::app {

TimeTabler* TimeTabler::Get()
{
    static TimeTabler s_Instance;
    return &s_Instance;
}

} // namespace qf::app
