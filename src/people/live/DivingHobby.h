// The diving hobby's medals: the dive each medal plays and its splash.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class DivingHobby {
public:
    // The medal item's "animation", or ANIM_DIVE_2 without the item.
    static Symbol GetAnimationForMedal(const Symbol& medal);
    // The medal item's "effect", or SPAWN_EFFECT_SPLASH_LARGE without the item.
    static Symbol GetEffectForMedal(const Symbol& medal);
    // A medal every special dive awards instead of a drawn one (empty: draw).
    static void SetDebugForceMedal(const Symbol& medal) { s_ForcedMedal = medal; }
    static Symbol GetDebugForceMedal() { return s_ForcedMedal; }

private:
    static Symbol s_ForcedMedal;
};

} // namespace qf::app
