// The data set of the people's postures: one per process, filled from the
// databases the application adds while it loads.
#pragma once

#include "people/live/DatabaseSet.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class PostureData : public DatabaseSet {
public:
    static PostureData* GetInstance();

    // ---- phases: the idle animation of a posture for the variation flags;
    // empty until the posture work reads it from the postures data ----
    Symbol GetIdleAnimForPosture(const Symbol& posture, int variationFlags) const;
};

} // namespace qf::app
