// A goal keeper for tests: it keeps the goal list as the game's keeper does
// and records, in order, what the scene asks it to do. A scene test installs
// it with SceneGame::SetGoalKeeper.
#pragma once

#include "goals/live/GoalKeeper.h"

#include <utility>
#include <vector>

namespace qf::app {

class RecordingGoalKeeper final : public GoalKeeper {
public:
    using GoalKeeper::GoalKeeper;

    struct Completion {
        Symbol m_Event;
        IZebObject* m_Zeb = nullptr;
        bool m_Notify = false;
    };

    void UpdateGoals(int ms) override { m_UpdatedMs.push_back(ms); }
    void Save() override { ++m_SaveCount; }
    void GoalCompleted(const Symbol& event, IZebObject* zeb, bool notify) override
    {
        m_Completions.push_back(Completion { event, zeb, notify });
    }
    void TriggerNewAchievements() override { ++m_TriggerAchievementsCount; }
    void TrySyncAchievements() override { ++m_SyncAchievementsCount; }
    void CheckBuyHouseQualityComplete(const Symbol& houseTemplate) override
    {
        m_BuyHouseChecks.push_back(houseTemplate);
    }
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override { m_GoalChecks.emplace_back(symbol, type); }

    std::vector<int> m_UpdatedMs;
    int m_SaveCount = 0;
    std::vector<Completion> m_Completions;
    int m_TriggerAchievementsCount = 0;
    int m_SyncAchievementsCount = 0;
    std::vector<Symbol> m_BuyHouseChecks;
    std::vector<std::pair<Symbol, GoalType>> m_GoalChecks;
};

} // namespace qf::app
