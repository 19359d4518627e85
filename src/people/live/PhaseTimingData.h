// The data set of the timings of the people's animation phases: one per process, filled from the
// databases the application adds while it loads.
#pragma once

#include "people/live/DatabaseSet.h"

namespace qf::app {

class PhaseTimingData : public DatabaseSet {
public:
    static PhaseTimingData* GetInstance();
};

} // namespace qf::app
