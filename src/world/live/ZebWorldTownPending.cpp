// What the town's cars need of the town houses' lookups.
#include "worldgrid/ZebWorld.h"

namespace qf::app {

// Built with the town houses and lookups work.
Symbol ZebWorld::GetCarForHouse(Symbol houseId) const
{
    (void)houseId;
    return Symbol();
}

} // namespace qf::app
