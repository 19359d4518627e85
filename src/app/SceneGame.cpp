// The game scene's construction, the host's location test, and what the
// scene hands the save and the town-value rewards.
#include "app/SceneGame.h"

#include "qf/scene2dnew/BackgroundLayer.h"
#include "worldview/ui/AccelerometerGestureDetector.h"

namespace qf::app {

SceneGame::SceneGame(AppEngine* engine) : Scene(engine) {}

SceneGame::~SceneGame() = default;

bool SceneGame::IsNonHouseLocation(const Symbol& location)
{
    static const Symbol kNonHouseLocations[] = {
        Symbol("LIMBO"), Symbol("TOWN"), Symbol("TOWN_DRIVING"), Symbol("WORK"), Symbol("WORLDRECORDVENUE"),
    };
    for (const Symbol& nonHouse : kNonHouseLocations) {
        if (location == nonHouse)
            return true;
    }
    return false;
}

void SceneGame::OnTownValueRewardReceived(int /*newTownValue*/, const TownValueReward& /*reward*/) {}

void SceneGame::Save() {}

} // namespace qf::app
