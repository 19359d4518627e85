// A goal keeper for tests: it keeps the goal list as the game's keeper does
// and records, in order, what the scene asks it to do. A scene test installs
// it with SceneGame::SetGoalKeeper.
#pragma once

#include "goals/live/GoalKeeper.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

class RecordingGoalKeeper final : public GoalKeeper {
public:
    using GoalKeeper::GoalKeeper;

    struct Completion {
        Symbol m_Event;
        ZebObject* m_Zeb = nullptr;
        bool m_Notify = false;
    };

    void UpdateGoals(int ms) override { m_UpdatedMs.push_back(ms); }
    void Save() override { ++m_SaveCount; }
    bool GoalCompleted(const Symbol& event, ZebObject* zeb, bool notify) override
    {
        m_Completions.push_back(Completion { event, zeb, notify });
        return false;
    }
    void TriggerNewAchievements() override { ++m_TriggerAchievementsCount; }
    void TrySyncAchievements() override { ++m_SyncAchievementsCount; }
    void CheckBuyHouseQualityComplete(const Symbol& houseTemplate) override
    {
        m_BuyHouseChecks.push_back(houseTemplate);
    }
    void CheckGoalComplete(const Symbol& symbol, GoalType type) override { m_GoalChecks.emplace_back(symbol, type); }
    // The active goals are the ones the test lists.
    void ActiveGoalsWithType(GoalType type, std::vector<const Goal*>& goals) const override
    {
        for (const Goal& goal : m_ActiveGoals) {
            if (goal.IsType(type))
                goals.push_back(&goal);
        }
    }

    std::vector<int> m_UpdatedMs;
    int m_SaveCount = 0;
    std::vector<Completion> m_Completions;
    int m_TriggerAchievementsCount = 0;
    int m_SyncAchievementsCount = 0;
    std::vector<Symbol> m_BuyHouseChecks;
    std::vector<std::pair<Symbol, GoalType>> m_GoalChecks;
    std::vector<Goal> m_ActiveGoals;
};

// Takes a tutorial or once-only goal out of the keeper's waiting list and
// slots, so the keeper counts it completed.
inline void CompleteTutorialGoal(GoalKeeper& keeper, const Symbol& goal)
{
    keeper.GoalTriggered(goal, true);
    keeper.RemoveGoal(goal);
}

// A goal keeper whose main goal makes the player spend lifestyle points, or
// not, as the test says, whatever goal it holds.
class ForcedSpendGoalKeeper final : public GoalKeeper {
public:
    ForcedSpendGoalKeeper(std::shared_ptr<SaveGame> save, bool forced) : GoalKeeper(std::move(save)), m_Forced(forced) {}
    bool IsForceSpendLPGoalActive() const override { return m_Forced; }

private:
    bool m_Forced;
};

} // namespace qf::app
