// The world's reach into the town's roads: the cars Zebs drive.
#include "world/live/ZebWorld.h"

#include "world/live/TownmapRoadHelper.h"

namespace qf::app {

TownCarObject* ZebWorld::GetTownCarWithZebIn(ZebObject* zeb) const
{
    return m_RoadHelper->GetTownCarWithZebIn(zeb);
}

void ZebWorld::RemoveTownCarWithZebInside(ZebObject* zeb)
{
    m_RoadHelper->RemoveTownCarWithZebInside(zeb);
}

} // namespace qf::app
