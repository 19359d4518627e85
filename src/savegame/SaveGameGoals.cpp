// The save game's goal and tutorial records: goals completed while no game
// scene existed, the disabled tutorials, the goal-bribe times and whether a
// tutorial goal is done.
#include "savegame/SaveGameGoals.h"

#include "savegame/SaveArrayElement.h"
#include "game/Time.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/FieldPlaces.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qf::app {

namespace {

constexpr const char kGoalsPendingKey[] = "completed_goals";
constexpr const char kGoalsDisabledTutorialsKey[] = "disabled_tutorials";
constexpr const char kGoalsTutorialIdKey[] = "tutorialId";
// Tutorials of the HUD panels, which are shown again after a clean-up.
constexpr const char* const kGoalsHUDPanelTutorials[] = { "TUTE_HOBBY_PANEL", "TUTE_CAREER_PANEL" };

// Matches by substring, so a longer tutorial name that contains one of the two parts counts as
// well. A null text matches nothing.
bool GoalsIsHUDPanelTutorial(const Symbol& tutorial)
{
    const char* text = tutorial.c_str();
    return text && std::any_of(std::begin(kGoalsHUDPanelTutorials), std::end(kGoalsHUDPanelTutorials),
                               [text](const char* part) { return std::strstr(text, part) != nullptr; });
}

} // namespace

// Nothing is created here: a save without the array leaves the member invalid until
// DisableTutorial makes one.
void SaveGameGoals::TakeDisabledTutorials(const serialization::Object& root)
{
    m_DisabledTutorials = root.GetArray(kGoalsDisabledTutorialsKey);
}

// Creates the objects that are missing, achievement_data among them.
// SaveGameMigration::AddAchievements returns once that object exists, so the migration has to run
// before this to take effect.
void SaveGameGoals::MakeGoalList(serialization::Object root)
{
    m_GoalList = GoalList(root.GetOrCreateObject("goal_data"), root.GetOrCreateObject("achievement_data"),
                          root.GetOrCreateObject("parallel_goal_data"));
}

void SaveGameGoals::LogNewGoalOrder() const
{
    GoalIdList order;
    m_GoalList.GetMainGoalList().GetGoalOrderList(order);
    std::string text;
    for (const Symbol& goal : order)
        text.append(" ").append(goal.c_str());
    log::info.GetStream() << "SaveGame: the new game's main-goal order (" << order.size() << "):" << text << "\n";
}

// With create false the stored array is returned as found, so a caller has to expect an invalid
// one.
serialization::Array SaveGameGoals::GetPendingCompletedGoals(bool create)
{
    if (!create)
        return m_PlayerData.GetArray(kGoalsPendingKey);
    return m_PlayerData.GetOrCreateArray(kGoalsPendingKey, serialization::FieldType(serialization::TYPE_SYMBOL, 0), 0);
}

void SaveGameGoals::AddPendingCompletedGoal(const Symbol& goal)
{
    serialization::Array pending = GetPendingCompletedGoals(true);
    if (!pending.IsValid())
        return;
    const int index = pending.Size();
    // The array grows by one and the goal goes into the new last place, or the array shrinks back
    // if the value is refused. There is no check for duplicates: a goal added twice is stored
    // twice.
    pending.Resize(index + 1);
    // An array of another element type (a damaged save) takes nothing.
    if (!pending.Set(index, goal))
        pending.Resize(index);
}

void SaveGameGoals::SetGoalAssociatedZeb(const Symbol& zeb)
{
    m_PlayerData.Set("goal_associated_zeb", zeb);
}

void SaveGameGoals::DisableTutorial(const Symbol& tutorial)
{
    // The array is created under the root at the first disabled tutorial, and the member keeps the
    // handle for later calls.
    if (!m_DisabledTutorials.IsValid())
        m_DisabledTutorials = GetOrCreateSaveArray(m_Database->GetRoot(), kGoalsDisabledTutorialsKey, nullptr);
    AppendSaveArrayElement(m_DisabledTutorials).Set(kGoalsTutorialIdKey, tutorial);
}

bool SaveGameGoals::IsTutorialDisabled(const Symbol& tutorial) const
{
    // Asked at every first find of a collectible: each element's id is read
    // through the symbols kept for its stored string rather than interned
    // again. Each thread keeps its own places.
    thread_local serialization::FieldPlaces s_TutorialIds{kGoalsTutorialIdKey};
    // An invalid array counts as empty, so no tutorial is disabled before the first one is stored.
    const int count = m_DisabledTutorials.IsValid() ? m_DisabledTutorials.Size() : 0;
    for (int index = 0; index < count; ++index) {
        // Declared anew for each element, so that an id read earlier cannot carry over to an
        // element whose read leaves it unset.
        qf::Symbol id;
        s_TutorialIds.ReadSymbol(m_DisabledTutorials.GetObject(index), 0, &id);
        if (Symbol(id) == tutorial)
            return true;
    }
    return false;
}

void SaveGameGoals::EnableTutorial_DEBUG(const Symbol& tutorial)
{
    // A negative index means no entry matched; otherwise one entry is removed per call.
    const int index = FindSaveArrayElement(m_DisabledTutorials, kGoalsTutorialIdKey, tutorial);
    if (index >= 0)
        m_DisabledTutorials.RemoveAtIndex(index);
}

vnstl::vector<Symbol> SaveGameGoals::GetAllDisabledTutorials() const
{
    vnstl::vector<Symbol> tutorials;
    const int count = m_DisabledTutorials.Size();
    for (int index = 0; index < count; ++index)
        tutorials.push_back(m_DisabledTutorials.GetObject(index).Get<Symbol>(kGoalsTutorialIdKey));
    return tutorials;
}

void SaveGameGoals::ClearHUDPanelTutorials()
{
    // A removal moves the next entry into the removed one's place, where it
    // is tested in turn.
    int index = 0;
    // The size is read again on each pass because removals shrink the array. The index advances
    // only past an entry that stays; advancing after a removal would skip the entry that moved up.
    while (index < m_DisabledTutorials.Size()) {
        if (GoalsIsHUDPanelTutorial(m_DisabledTutorials.GetObject(index).Get<Symbol>(kGoalsTutorialIdKey)))
            m_DisabledTutorials.RemoveAtIndex(index);
        else
            ++index;
    }
}

int64_t SaveGameGoals::GetGoalBribeTime() const
{
    // Gives 0 while no time has been stored.
    return m_BribeTimePlace.Get<int64_t>(m_PlayerData, 0);
}

void SaveGameGoals::SetGoalBribeTime(int64_t time)
{
    m_BribeTimePlace.Set<int64_t>(m_PlayerData, time);
}

int64_t SaveGameGoals::GetGoalTriggerTime() const
{
    return m_TriggerTimePlace.Get<int64_t>(m_PlayerData, 0);
}

void SaveGameGoals::SetGoalTriggerTime(int64_t time)
{
    m_TriggerTimePlace.Set<int64_t>(m_PlayerData, time);
}

// A stored 0 means that no time is set. The first call then stores the current UTC time and
// returns it, so this getter can change the save and is not const; later calls return the stored
// time until it is reset.
int64_t SaveGameGoals::GetLPBelowGoalAutocompleteCostTime()
{
    const int64_t time = m_LPBelowCostPlace.Get<int64_t>(m_PlayerData, 0);
    if (time != 0)
        return time;
    ResetLPBelowGoalAutocompleteCostTime();
    return m_LPBelowCostPlace.Get<int64_t>(m_PlayerData, 0);
}

void SaveGameGoals::ResetLPBelowGoalAutocompleteCostTime()
{
    m_LPBelowCostPlace.Set<int64_t>(m_PlayerData, Time::m_Time.NowUTC());
}

// A goal counts as completed when the main goal order does not contain it. There is no separate
// record to consult, so an id that was not in the order to begin with gives true as well.
bool SaveGameGoals::IsTutorialGoalCompleted(const Symbol& goal) const
{
    GoalIdList order;
    m_GoalList.GetMainGoalList().GetGoalOrderList(order);
    return std::find(order.begin(), order.end(), goal) == order.end();
}

} // namespace qf::app
