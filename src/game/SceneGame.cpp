// The game scene's record of town-value milestones.
#include "game/SceneGame.h"

namespace qf::app {

void SceneGame::OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward)
{
    m_ReceivedRewards.push_back(ReceivedReward { newTownValue, reward });
}

} // namespace qf::app
