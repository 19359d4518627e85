// The game scene's slot for the developer test houses' driver.
#include "app/SceneGame.h"

#include "world/live/LocationAI.h"

namespace qf::app {

bool SceneGame::SpawnLocationZebs()
{
    // A copy: spawning may replace the driver.
    const std::shared_ptr<LocationAI> ai = m_LocationAI;
    if (!ai)
        return false;
    ai->SpawnLocationZebs();
    return true;
}

} // namespace qf::app
