// The game scene as far as the data tables need it: it takes town-value
// milestones. Until the scene exists, it records every milestone handed to it.
#pragma once

#include "game/TownValueReward.h"
#include "qf/vnstl.h"

namespace qf::app {

class SceneGame {
public:
    struct ReceivedReward {
        int m_NewTownValue = 0;
        TownValueReward m_Reward;

        bool operator==(const ReceivedReward& other) const
        {
            return m_NewTownValue == other.m_NewTownValue && m_Reward == other.m_Reward;
        }
    };

    // Records the new town value and the milestone reached.
    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward);

    // Writes the scene's state into the save database before a save; the
    // stand-in has none and counts the calls.
    void Save() { ++m_SaveCount; }
    int GetSaveCount() const { return m_SaveCount; }

    // Every milestone received, oldest first.
    const vnstl::vector<ReceivedReward>& GetReceivedRewards() const { return m_ReceivedRewards; }

private:
    vnstl::vector<ReceivedReward> m_ReceivedRewards;
    int m_SaveCount = 0;
};

} // namespace qf::app
