// The data set of the people's postures: one per process, filled from the
// databases the application adds while it loads.
#pragma once

#include "people/live/DatabaseSet.h"

namespace qf::app {

class PostureData : public DatabaseSet {
public:
    static PostureData* GetInstance();
};

} // namespace qf::app
