// Repairs and extensions of the save's goal lists for saves of older
// releases: the goals and achievements a release added, the tutorial run in
// release order, and the two fixes guarded by the root "goal_version".
#include "savegame/SaveGameMigration.h"

#include "savegame/SaveGame.h"

#include "savegame/SaveArrayElement.h"
#include "savegame/WatcherList.h"
#include "game/Random.h"
#include "savegame/GoalFactory.h"

#include <algorithm>
#include <utility>

namespace qf::app {

namespace {

// The goal id has the same key in the entries of goal_list, goal_order and goal_new, so a goal
// moves from one list to another by copying one symbol.
constexpr const char kGoalMigrationIdKey[] = "goalid";
constexpr const char kGoalMigrationOrderStruct[] = "GoalOrder";

// Gives null without a factory, for an empty id, and whenever the factory itself has no goal to
// give. Callers therefore have three cases to handle: tutorial, other defined goal, and
// unresolved.
const Goal* GoalMigrationGoal(const Symbol& id)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    return factory && id != Symbol() ? factory->GetGoal(id) : nullptr;
}

bool GoalMigrationIsTutorial(const Goal* goal)
{
    return goal && goal->HasFlags(GoalFactory::Tutorial);
}

// A defined goal that is not a tutorial: the end of the tutorial run.
bool GoalMigrationEndsTutorialRun(const Goal* goal)
{
    // This is not the negation of GoalMigrationIsTutorial: for a null goal both are false, so an
    // unresolved entry neither counts as a tutorial nor ends the run.
    return goal && !goal->HasFlags(GoalFactory::Tutorial);
}

Symbol GoalMigrationIdAt(const serialization::Array& order, int index)
{
    return order.GetObject(index).Get<Symbol>(kGoalMigrationIdKey, Symbol());
}

// Writes nothing if no valid element can be obtained at the index.
void GoalMigrationSetIdAt(serialization::Array& order, int index, const Symbol& id)
{
    serialization::Object entry = GetOrCreateSaveArrayElement(order, index);
    if (entry.IsValid())
        entry.Set(kGoalMigrationIdKey, id);
}

// Appends an entry holding `id`; false when the array cannot grow.
bool GoalMigrationAppend(serialization::Array& order, const Symbol& id)
{
    serialization::Object entry = AppendSaveArrayElement(order);
    if (!entry.IsValid())
        return false;
    entry.Set(kGoalMigrationIdKey, id);
    return true;
}

// Swaps each element from the second on with one at or before it, drawn
// from the game's random generator.
void GoalMigrationShuffle(vnstl::vector<Symbol>& list)
{
    // The bound is i + 1 so that an element may also stay where it is: for i = 2 the partner is
    // index 0, 1 or 2. Lists of length 0 or 1 skip the loop.
    for (int i = 1; i < int(list.size()); ++i)
        std::swap(list[size_t(i)], list[size_t(Random::GetInt(0, i + 1))]);
}

// The position of the first goal after the tutorial run; the length when none.
int GoalMigrationRunEnd(const serialization::Array& order)
{
    const int size = order.Size();
    // Unresolved entries are stepped over, so [tutorial, undefined, repeatable] gives 2. A
    // tutorial standing behind the first ordinary goal does not extend the run.
    for (int i = 0; i < size; ++i) {
        if (GoalMigrationEndsTutorialRun(GoalMigrationGoal(GoalMigrationIdAt(order, i))))
            return i;
    }
    return size;
}

vnstl::vector<Symbol> GoalMigrationGoalsOfVersion(const char* bucket, int32_t version)
{
    vnstl::vector<Symbol> goals;
    if (const GoalFactory* factory = GoalFactory::GetInstance())
        factory->GetGoalListWithVersion(Symbol(bucket), version, goals);
    return goals;
}

} // namespace

void SaveGameMigration::UpdateGoalsFromVersion1()
{
    serialization::Object root = Root();
    // A save without the field counts as version 1 and is updated.
    if (root.Get<int32_t>("goal_version", 1) > 1)
        return;
    root.Set<int32_t>("goal_version", 2);

    const Symbol retired("GOAL_BUYHOUSE_1_QUALITY");
    const Symbol replacement("GOAL_ZEBCOUNT_3");
    const serialization::Object goalData = root.GetObject("goal_data");
    serialization::Array order = goalData.GetArray("goal_order");
    // One entry is replaced per save: a second occurrence of the retired id further back stays as
    // it is. A negative index means the order does not hold it.
    const int found = FindSaveArrayElement(order, kGoalMigrationIdKey, retired);
    if (found >= 0)
        GoalMigrationSetIdAt(order, found, replacement);
    // The current goal is element 0 of goal_list, stored apart from the order, so it needs its own
    // replacement.
    serialization::Object current = goalData.GetArray("goal_list").GetObject(0);
    if (current.IsValid() && current.Get<Symbol>(kGoalMigrationIdKey, Symbol()) == retired)
        current.Set(kGoalMigrationIdKey, replacement);
}

void SaveGameMigration::UpdateGoalsFromVersion2()
{
    serialization::Object root = Root();
    if (root.Get<int32_t>("goal_version", 1) > 2)
        return;
    // The new version is stored before the checks below, so a save that needs no recount is marked
    // as done too and is not examined again.
    root.Set<int32_t>("goal_version", 3);

    const serialization::Object goalData = root.GetObject("goal_data");
    const Goal* current =
        GoalMigrationGoal(goalData.GetArray("goal_list").GetObject(0).Get<Symbol>(kGoalMigrationIdKey, Symbol()));
    const Symbol careerWatcher("WATCHERTYPE_ZEBSHAVECAREERX");
    // The recount is limited to saves whose current goal watches careers; under another goal the
    // watcher counts stay untouched.
    if (!current || current->m_Watcher.m_GoalID == Symbol() || current->m_Watcher.m_WatcherType != careerWatcher)
        return;
    // The career counts were not kept by older releases: they are counted
    // again from the Zeb records.
    const serialization::Array watchers = goalData.GetArray("watcher_list");
    for (int i = 0; i < watchers.Size(); ++i) {
        serialization::Object entry = watchers.GetObject(i);
        if (entry.Get<Symbol>("watcher_type", Symbol()) != careerWatcher)
            continue;
        // The count is taken for the career named in the watcher's "conditional" field. It comes
        // from the save's Zeb records, so these must be built before this update runs.
        entry.Set<int32_t>("current_count", m_Save.GetZebCountCareer(entry.Get<Symbol>("conditional", Symbol())));
    }
}

// Puts the goal at the end of the tutorial run without shifting the rest: the goal found there
// moves to the back. With run end 2, [T, U, R, Z] becomes [T, U, new, Z, R]. The array parameter
// is a handle, so the caller's array changes.
void SaveGameMigration::InsertAfterLastTute(serialization::Array order, const Symbol& goal)
{
    const int first = GoalMigrationRunEnd(order);
    const int size = order.Size();
    // The array grows before an id is written, so a failed append leaves the existing entries
    // intact. The size read above is the index of the new element.
    if (!AppendSaveArrayElement(order).IsValid())
        return;
    if (first < size) {
        // The displaced id must be copied to the back before its place is overwritten, or it would
        // be lost.
        GoalMigrationSetIdAt(order, size, GoalMigrationIdAt(order, first));
        GoalMigrationSetIdAt(order, first, goal);
    } else {
        GoalMigrationSetIdAt(order, size, goal);
    }
}

// Refills the order with shuffled goals of releases before the given one. An empty order does not
// show which goals were finished, so once-only and tutorial goals are left out and do not come
// back.
void SaveGameMigration::PanicAndReAddGoals(int32_t version)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (!factory)
        return;
    vnstl::vector<Symbol> earlier;
    factory->GetGoalListBeforeVersion(Symbol(GoalFactory::kGoalBucket), version, earlier);
    GoalMigrationShuffle(earlier);
    serialization::Array order =
        GetOrCreateSaveArray(Root().GetOrCreateObject("goal_data"), "goal_order", kGoalMigrationOrderStruct);
    for (const Symbol& id : earlier) {
        const Goal* goal = GoalMigrationGoal(id);
        if (goal && !goal->HasFlags(GoalFactory::OnceOnly | GoalFactory::Tutorial))
            GoalMigrationAppend(order, id);
    }
}

void SaveGameMigration::AddGoalsFromVersion(int32_t version)
{
    serialization::Array order =
        GetOrCreateSaveArray(Root().GetOrCreateObject("goal_data"), "goal_order", kGoalMigrationOrderStruct);
    // The refill comes first so that the new tutorials are then placed in front of the refilled
    // goals. It appends to the same stored array that the handle here refers to.
    if (order.Size() == 0)
        PanicAndReAddGoals(version);

    vnstl::vector<Symbol> added = GoalMigrationGoalsOfVersion(GoalFactory::kGoalBucket, version);
    vnstl::vector<Symbol> remaining;
    // Tutorials enter the order at once, each moving the end of the run by one. The other goals
    // wait until the run has its final length.
    for (const Symbol& id : added) {
        if (GoalMigrationIsTutorial(GoalMigrationGoal(id)))
            InsertAfterLastTute(order, id);
        else
            remaining.push_back(id);
    }
    if (remaining.empty())
        return;

    // The new goals are mixed at random into the goals still to come, behind
    // the tutorial run.
    const int first = GoalMigrationRunEnd(order);
    const int size = order.Size();
    // The goals behind the run join the new ones in one list, so old and new are shuffled
    // together. The run itself is not touched.
    for (int i = first; i < size; ++i)
        remaining.push_back(GoalMigrationIdAt(order, i));
    // Room is made before an id is overwritten. With [T1, T2, A, B] and new goals T3, C and D, the
    // order is [T1, T2, T3, B, A] by now; first is 3, four goals are waiting, and the array grows
    // from 5 to 7.
    while (order.Size() < first + int(remaining.size())) {
        if (!AppendSaveArrayElement(order).IsValid())
            return;
    }
    GoalMigrationShuffle(remaining);
    for (size_t i = 0; i < remaining.size(); ++i)
        GoalMigrationSetIdAt(order, first + int(i), remaining[i]);
}

void SaveGameMigration::AddAchievementsFromVersion(int32_t version)
{
    const vnstl::vector<Symbol> achievements = GoalMigrationGoalsOfVersion(GoalFactory::kAchievementBucket, version);
    if (achievements.empty())
        return;
    // A save without achievement data is left alone: AddAchievements creates that object, so it
    // has to run first for these goals to be stored.
    const serialization::Object data = Root().GetObject("achievement_data");
    if (!data.IsValid())
        return;
    serialization::Array fresh = GetOrCreateSaveArray(data, "goal_new", kGoalMigrationOrderStruct);
    for (const Symbol& id : achievements)
        GoalMigrationAppend(fresh, id);
}

void SaveGameMigration::AddAchievements()
{
    serialization::Object root = Root();
    // The presence of the object is the guard against a second run, even when the object is empty.
    if (root.GetObject("achievement_data").IsValid())
        return;
    serialization::Object data = Database().CreateObject();
    root.Set("achievement_data", data);
    GetOrCreateSaveArray(data, "goal_list", "Goal");
    GetOrCreateSaveArray(data, "goal_complete", kGoalMigrationOrderStruct);
    serialization::Array fresh = GetOrCreateSaveArray(data, "goal_new", kGoalMigrationOrderStruct);
    // The list starts with the achievements of release 1; those of later releases come through
    // AddAchievementsFromVersion.
    for (const Symbol& id : GoalMigrationGoalsOfVersion(GoalFactory::kAchievementBucket, 1))
        GoalMigrationAppend(fresh, id);
    // Watchers with an empty id are removed from the goal data, however many there are.
    WatcherList(root.GetObject("goal_data")).RemoveWatcher(Symbol());
}

void SaveGameMigration::SortTuteGoalsByVersion()
{
    serialization::Array order = Root().GetObject("goal_data").GetArray("goal_order");
    struct TuteEntry {
        Symbol m_Id;
        int32_t m_Version;
    };
    vnstl::vector<TuteEntry> tutorials;
    vnstl::vector<int> positions;
    const int size = order.Size();
    for (int i = 0; i < size; ++i) {
        const Symbol id = GoalMigrationIdAt(order, i);
        const Goal* goal = GoalMigrationGoal(id);
        // An unresolved entry is neither collected nor ends the scan, so [T3, undefined, T1]
        // records the positions 0 and 2 and becomes [T1, undefined, T3].
        if (!goal)
            continue;
        if (!goal->HasFlags(GoalFactory::Tutorial))
            break;
        tutorials.push_back({ id, goal->GetVersion() });
        positions.push_back(i);
    }
    // The sort has to be stable: tutorials of the same release keep the order they had in the
    // save.
    std::stable_sort(tutorials.begin(), tutorials.end(),
                     [](const TuteEntry& a, const TuteEntry& b) { return a.m_Version < b.m_Version; });
    // The sorted goals go back into the places the tutorial goals held, so
    // an entry passed over keeps its place and nothing is lost or doubled.
    for (size_t i = 0; i < tutorials.size(); ++i)
        GoalMigrationSetIdAt(order, positions[i], tutorials[i].m_Id);

    serialization::Object slot = Root().GetObject("goal_data").GetArray("goal_list").GetObject(0);
    const Symbol currentId = slot.Get<Symbol>(kGoalMigrationIdKey, Symbol());
    const Goal* current = GoalMigrationGoal(currentId);
    if (!current || order.Size() == 0)
        return;
    const Goal* head = GoalMigrationGoal(GoalMigrationIdAt(order, 0));
    // The current goal goes back into the order only if it and the head are tutorials and the head
    // belongs to a lower release. With equal releases it stays current.
    if (!head || !GoalMigrationIsTutorial(current) || !GoalMigrationIsTutorial(head) ||
        head->GetVersion() >= current->GetVersion())
        return;

    slot.Set(kGoalMigrationIdKey, Symbol());
    const int last = order.Size();
    if (!AppendSaveArrayElement(order).IsValid())
        return;
    // The current goal takes its place behind the last tutorial goal of a
    // lower release; every entry after it moves back by one.
    int target = last;
    // Moves from the back so that each id is copied before its place is reused. With T4 current
    // and [T1, T2, T5, Z], Z goes to 4, T5 to 3 and T4 to 2. The head is a tutorial of a lower
    // release, so the loop stops at index 1 at the latest.
    while (target > 0) {
        const Symbol before = GoalMigrationIdAt(order, target - 1);
        const Goal* goal = GoalMigrationGoal(before);
        if (GoalMigrationIsTutorial(goal) && goal->GetVersion() < current->GetVersion())
            break;
        GoalMigrationSetIdAt(order, target, before);
        --target;
    }
    GoalMigrationSetIdAt(order, target, currentId);
}

} // namespace qf::app
