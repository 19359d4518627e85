// The game scene's start and the host's location test.
#include "app/SceneGame.h"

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

void SceneGame::Start(int32_t /*state*/, int32_t /*mode*/)
{
    m_Started = true;
}

void SceneGame::OnTownValueRewardReceived(int /*newTownValue*/, const TownValueReward& /*reward*/) {}

void SceneGame::Save() {}

} // namespace qf::app
