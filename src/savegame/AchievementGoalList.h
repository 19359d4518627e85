// The achievements in the save ("achievement_data"): those that became
// available, those started with their states, and those completed.
#pragma once

#include "savegame/GoalIdArray.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class AchievementGoalList {
public:
    // A list over nothing: no achievements.
    AchievementGoalList() = default;
    // Takes the handles on `achievementData` and its "goal_list" of started
    // achievements.
    explicit AchievementGoalList(const serialization::Object& achievementData);

    // Whether "goal_new" holds any entry.
    bool HasNewAchievements() const;
    // Append the ids of "goal_new" or "goal_complete" that the goal factory
    // knows, in order.
    void GetNewAchievementList(GoalIdList& out) const;
    void GetCompleteAchievementList(GoalIdList& out) const;
    // Appends the ids of the started achievements ("goal_list") that the
    // goal factory knows, in order.
    void GetActiveAchievementList(GoalIdList& out) const;
    // Appends the index of the started achievements' array and of every
    // element object: the objects GetActiveAchievementList reads.
    void AppendObjectsRead(std::vector<int>& objects) const;
    // The started achievements' array the list reads; -1 without one.
    int GetStartedObject() const { return m_Started.GetObjectIndex(); }
    // The state the started achievement was given; 0 when it is not started.
    int32_t GetStateForAchievement(const Symbol& achievement) const;
    // Makes "goal_new" exactly these ids.
    void SaveNewAchievementList(const GoalIdList& achievements);
    // Starts the achievement with `state` unless it is started already.
    void StartAchievement(const Symbol& achievement, int32_t state);
    // Ends every start of the achievement and records it as completed once.
    void CompleteAchievement(const Symbol& achievement);

private:
    serialization::Object m_AchievementData;
    serialization::Array m_Started;
};

} // namespace qf::app
