// The achievement lists, read and written in the save at every call.
#include "savegame/AchievementGoalList.h"

#include "savegame/SaveArrayElement.h"

namespace qf::app {

namespace {

constexpr const char kAchievementStartedKey[] = "goal_list";
constexpr const char kAchievementNewKey[] = "goal_new";
constexpr const char kAchievementCompleteKey[] = "goal_complete";

} // namespace

// The handle on "goal_list" is taken once. Without that array it stays invalid and the list reads
// as empty until StartAchievement makes one.
AchievementGoalList::AchievementGoalList(const serialization::Object& achievementData)
    : m_AchievementData(achievementData), m_Started(achievementData.GetArray(kAchievementStartedKey))
{
}

bool AchievementGoalList::HasNewAchievements() const
{
    // This counts raw entries, while GetNewAchievementList passes over ids the goal factory does
    // not know, so a true here can go with an empty list.
    return m_AchievementData.GetArray(kAchievementNewKey).Size() > 0;
}

void AchievementGoalList::GetNewAchievementList(GoalIdList& out) const
{
    GoalIdArray::AppendKnownIds(m_AchievementData.GetArray(kAchievementNewKey), out);
}

void AchievementGoalList::GetCompleteAchievementList(GoalIdList& out) const
{
    GoalIdArray::AppendKnownIds(m_AchievementData.GetArray(kAchievementCompleteKey), out);
}

void AchievementGoalList::GetActiveAchievementList(GoalIdList& out) const
{
    GoalIdArray::AppendKnownIds(m_Started, out);
}

void AchievementGoalList::AppendObjectsRead(std::vector<int>& objects) const
{
    AppendSaveArrayObjects(m_Started, objects);
}

// The first entry with the id decides. A result of 0 can also mean a start whose state is 0 or
// absent, so it does not prove that the achievement is not started.
int32_t AchievementGoalList::GetStateForAchievement(const Symbol& achievement) const
{
    const int count = m_Started.Size();
    for (int i = 0; i < count; ++i) {
        const serialization::Object entry = m_Started.GetObject(i);
        if (entry.Get<Symbol>(GoalIdArray::kIdKey, Symbol()) == achievement)
            return entry.Get<int32_t>("state", 0);
    }
    return 0;
}

void AchievementGoalList::SaveNewAchievementList(const GoalIdList& achievements)
{
    GoalIdArray::Write(m_AchievementData, kAchievementNewKey, achievements);
}

void AchievementGoalList::StartAchievement(const Symbol& achievement, int32_t state)
{
    // The new array's handle is kept in m_Started, so the getters see the entry added below.
    if (!m_Started.IsValid())
        m_Started = GetOrCreateSaveArray(m_AchievementData, kAchievementStartedKey, "Goal");
    // A second start changes nothing: after a start with state 3, a start with state 5 leaves 3.
    if (GoalIdArray::Contains(m_Started, achievement))
        return;
    serialization::Object entry = AppendSaveArrayElement(m_Started);
    entry.Set(GoalIdArray::kIdKey, achievement);
    entry.Set<int32_t>("state", state);
}

void AchievementGoalList::CompleteAchievement(const Symbol& achievement)
{
    // The achievement need not have been started to be completed. StartAchievement does not look
    // at "goal_complete", so a completed one can be started again.
    RemoveSaveArrayElements(m_Started, GoalIdArray::kIdKey, achievement);
    GoalIdArray::AppendOnce(m_AchievementData, kAchievementCompleteKey, achievement);
}

} // namespace qf::app
