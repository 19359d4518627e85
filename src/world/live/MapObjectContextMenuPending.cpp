// What the context menu asks of behaviours built beside it: neutral answers
// until those behaviours fill them.
#include "world/live/MapObject.h"

namespace qf::app {

// built with the garden plants
Symbol MapObject::GetPlantSeed() const
{
    return Symbol();
}

// built with the garden plants
int MapObject::GetPlantMask() const
{
    return 0;
}

// built with the garden plants
void MapObject::MonsterDefeated() {}

// built with the letterbox
void MapObject::ShowDailyReward() {}

} // namespace qf::app
