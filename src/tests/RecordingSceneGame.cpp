// The recording scene's list of milestones.
#include "RecordingSceneGame.h"

namespace qf::app {

void RecordingSceneGame::OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward)
{
    m_ReceivedRewards.push_back(ReceivedReward { newTownValue, reward });
}

} // namespace qf::app
