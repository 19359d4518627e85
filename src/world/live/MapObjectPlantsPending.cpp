// The susceptibility of the context menu's rules, as far as the garden
// plants need it.
#include "world/live/MapObject.h"

namespace qf::app {

// Built with the context menu; until then only garden stakes answer.
int MapObject::GetTimeEventSusceptibility()
{
    static const Symbol s_GardenStake("OBJECT_ABSTRACT_GARDEN_STAKE");
    return IsType(s_GardenStake) ? GetPlantMonsterSusceptibility() : 0;
}

} // namespace qf::app
