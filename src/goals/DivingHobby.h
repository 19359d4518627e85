// The diving hobby's animations and splashes by medal: stands in for the
// hobby mini-games, which fill it; until then no medal has an animation,
// so a dive takes no time.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class DivingHobby {
public:
    // The dive animation for the medal; empty until the diving work names them.
    static Symbol GetAnimationForMedal(const Symbol& medal)
    {
        (void)medal;
        return Symbol();
    }
};

} // namespace qf::app
