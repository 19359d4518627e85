// Which phases take a person into a posture of their own: each names the
// posture it asks for (standing, sitting on the floor, a bed, a chair or a
// toilet, crouching, hiding, lying, relaxing, the bath, the shower, the park
// toilet). The phase that changes posture by the posture table's steps is
// not one of them.
#pragma once

#include "symbols/SymbolConstant.h"

namespace qf::app {

constexpr bool IsPosturePhase(int phase)
{
    switch (phase) {
    case PHASE_POSTURE_BATH:
    case PHASE_POSTURE_CROUCHING:
    case PHASE_POSTURE_HIDE:
    case PHASE_POSTURE_LYING:
    case PHASE_POSTURE_PARKTOILET:
    case PHASE_POSTURE_RELAX:
    case PHASE_POSTURE_SHOWER:
    case PHASE_POSTURE_SITTING:
    case PHASE_POSTURE_SITTING_BED:
    case PHASE_POSTURE_SITTING_CHAIR:
    case PHASE_POSTURE_SITTING_TOILET:
    case PHASE_POSTURE_STANDING:
        return true;
    default:
        return false;
    }
}

} // namespace qf::app
