// The goal keeper's completion checks: the entry points that the code which
// made something happen calls, the per-goal tests they bind, the order in
// which goals are visited, the focus-time window and the town-state queries
// the goal code shares.
#include "goals/live/GoalKeeper.h"
#include "goals/live/GoalKeeperLookups.h"

#include "definitions/Action.h"
#include "definitions/IObjectType.h"
#include "game/ISceneGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "people/IZebObject.h"
#include "savegame/Career.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/IMapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstddef>

namespace qf::app {

using goalkeeper::FindObjectType;
using goalkeeper::IsSet;
using goalkeeper::ZebcoinCost;

namespace {

constexpr int32_t kMinutesPerDay = 1440;

// The extra data's focus-time values; -1 when absent.
int32_t FocusMinute(const Goal& goal, const char* key)
{
    // The -1 default lies outside the minutes of a day, so callers test for >= 0 and a stored 0,
    // which is midnight, still counts as a value.
    return goal.m_Extra.Get<int32_t>(key, -1);
}

// Whether `type` is the goal's focus object or derives from it.
bool IsFocusObject(const Goal& goal, const IObjectType* type)
{
    // A null type or an unset focus object gives false, not "any object"; tests where an unset
    // focus means no restriction must ask for that themselves before calling.
    return type && IsSet(goal.m_FocusObject) && type->IsType(goal.m_FocusObject);
}

// Whether the action is the goal's focus action or derives from it.
bool IsFocusAction(const Goal& goal, const Action* action)
{
    return action && IsSet(goal.m_FocusAction) && action->IsType(goal.m_FocusAction);
}

bool IsSpecialZeb(const ZebRecord& record)
{
    // A type without a definition can only be compared by its own id, so the fallback recognises
    // the special type itself but nothing derived from it.
    const ObjectType* type = FindObjectType(record.GetObjectType());
    return type ? type->IsType(Symbol(OBJECT_SPECIAL_ZEB)) : record.GetObjectType() == Symbol(OBJECT_SPECIAL_ZEB);
}

bool HasNoCareer(const ZebRecord& record)
{
    // Having no career is recorded in two ways, an unset id or the explicit CAREER_NONE, and both
    // must count.
    const Symbol career = record.GetCareerID();
    return !IsSet(career) || career == Symbol(CAREER_NONE);
}

} // namespace

// ---- The day of the week and the range test, by the scene clock's rules ----

bool GoalKeeper::IsTimeInRange(int32_t now, int32_t from, int32_t to)
{
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // remainder. A range from -20 to 40 becomes 1420 to 40. Only the ends are folded this way;
    // `now` must already be a minute of the day.
    from = ((from % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    to = ((to % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    // With 1420 to 40 the start is the larger number, so the last line accepts 1430 and 15 but not
    // 700. Equal ends also reach that line, where every minute passes.
    if (from < to)
        return from <= now && now <= to;
    return now >= from || now <= to;
}

Symbol GoalKeeper::GetDayOfWeek(int32_t absoluteMinutes)
{
    static const SymbolConstant kDays[] = { DAY_MON, DAY_TUE, DAY_WED, DAY_THU, DAY_FRI, DAY_SAT, DAY_SUN };
    // Division rounds towards zero, so without this test minute -10 would land on day 0 and read
    // as a Monday. Minute 1500 gives 1500 / 1440 = 1, a Tuesday.
    if (absoluteMinutes < 0)
        return Symbol();
    return Symbol(kDays[(absoluteMinutes / kMinutesPerDay) % 7]);
}

// ---- Visiting the goals that can be completed now ----

GoalKeeper::SaveStamp GoalKeeper::CurrentStamp() const
{
    // A count stays 0 when its source is null, so readers must look at the pointers too before
    // they trust two equal stamps.
    SaveStamp stamp;
    stamp.m_Factory = GoalFactory::GetInstance();
    stamp.m_Database = m_SaveGame ? &m_SaveGame->GetDatabase() : nullptr;
    if (stamp.m_Database)
        stamp.m_WriteCount = stamp.m_Database->GetWriteCount();
    if (stamp.m_Factory)
        stamp.m_FactoryCount = stamp.m_Factory->GetUpdateCount();
    return stamp;
}

// Returns a reference into the mutable cache. A later call after a write to the save or an update
// of the definitions clears and refills the same vector, so a caller must not keep the reference,
// or an iterator into it, across a completion.
const std::vector<GoalKeeper::Candidate>& GoalKeeper::GetActiveCandidates() const
{
    CandidateCache& cache = m_CandidateCache;
    const SaveStamp stamp = CurrentStamp();
    // The null tests keep a stamp without a save or definitions from matching; such a call goes on
    // to empty the list, so goals of an earlier save cannot linger.
    if (stamp.m_Database && stamp.m_Factory && cache.m_Stamp == stamp)
        return cache.m_Candidates;
    cache.m_Candidates.clear();
    // The stamp was taken before the lists are read. Should reading them write to the save, the
    // kept stamp is already behind and the next call reads again.
    cache.m_Stamp = stamp;
    const GoalFactory* factory = stamp.m_Factory;
    if (!stamp.m_Database || !factory)
        return cache.m_Candidates;
    GoalList& goals = m_SaveGame->GetGoalList();
    int slot = 0;
    // Builds the visitor for one slot list. `kind` is copied because it is a parameter that ends
    // with this call, while `slot` is shared by reference so that the visitor can advance it.
    auto add = [&](Candidate::Kind kind) {
        return [&, kind](const Symbol& id) {
            // An empty slot or an unknown id adds no candidate but still advances the counter, so
            // the stored number stays the position that IsStillActive asks for: in A, empty, B the
            // goal B keeps slot 2.
            if (const Goal* goal = IsSet(id) ? factory->GetGoal(id) : nullptr)
                cache.m_Candidates.push_back(Candidate { kind, slot, goal });
            ++slot;
        };
    };
    goals.GetMainGoalList().ForEach(add(Candidate::kMainSlot));
    // The parallel list numbers its slots from 0 again.
    slot = 0;
    goals.GetParallelGoalList().ForEach(add(Candidate::kParallelSlot));
    // Achievements are kept by id, not by position, hence the slot of -1; IsStillActive searches
    // for them in a newly read list.
    GoalIdList achievements;
    goals.GetAchievementGoalList().GetActiveAchievementList(achievements);
    for (const Symbol& id : achievements)
        if (const Goal* goal = factory->GetGoal(id))
            cache.m_Candidates.push_back(Candidate { Candidate::kAchievement, -1, goal });
    return cache.m_Candidates;
}

bool GoalKeeper::IsStillActive(const Candidate& candidate) const
{
    // Reads the save without a null test, so it may only be called once the caller has made sure
    // there is one. A goal counts as active only in the very slot where it was found, not when it
    // has moved to another.
    GoalList& goals = m_SaveGame->GetGoalList();
    switch (candidate.m_Kind) {
    case Candidate::kMainSlot:
        return goals.GetMainGoalList().GetActiveGoalAtSlot(candidate.m_Slot) == candidate.m_Goal->m_ID;
    case Candidate::kParallelSlot:
        return goals.GetParallelGoalList().GetActiveGoalAtSlot(candidate.m_Slot) == candidate.m_Goal->m_ID;
    case Candidate::kAchievement: {
        GoalIdList achievements;
        goals.GetAchievementGoalList().GetActiveAchievementList(achievements);
        return std::find(achievements.begin(), achievements.end(), candidate.m_Goal->m_ID) != achievements.end();
    }
    }
    return false;
}

void GoalKeeper::CheckGoalCompleteWith(const GoalTest& test)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (!m_SaveGame || !factory)
        return;
    // The active goals as the check began; the save's write count tells
    // whether a completion changed them since. A goal that a completion
    // starts waits for the next check; one that a completion took out of
    // its slot is not completed again.
    const std::vector<Candidate>& active = GetActiveCandidates();
    const uint64_t writeCount = m_SaveGame->GetDatabase().GetWriteCount();
    // The candidates are read in place until a goal passes: completing it
    // may read them anew, so those after it are copied first.
    std::vector<Candidate> rest;
    // Most checks pass no goal, and then `rest` stays empty and nothing is copied.
    std::size_t next = 0;
    for (; next < active.size(); ++next) {
        if (!test(*active[next].m_Goal))
            continue;
        // The copy begins with the goal that passed, so rest[0] is that goal. With A, B, C where B
        // passes first, `rest` holds B and C.
        rest.assign(active.begin() + std::ptrdiff_t(next), active.end());
        break;
    }
    for (std::size_t index = 0; index < rest.size(); ++index) {
        const Candidate& candidate = rest[index];
        // The first entry has already passed and is not tested twice. The later ones are tested
        // only when their turn comes, so their tests see the state that the earlier completions
        // left behind.
        if (index > 0 && !test(*candidate.m_Goal))
            continue;
        // An unchanged write count proves that the slots are as they were, which spares the
        // lookup. After any write the candidate must be found in its place again.
        if (m_SaveGame->GetDatabase().GetWriteCount() != writeCount && !IsStillActive(candidate))
            continue;
        CheckGoalComplete(candidate.m_Goal);
    }
    // Tutorial goals still waiting at the front of the list may be done
    // ahead of time; the first goal of another kind ends the walk. The front
    // is taken first: completing one may change the list.
    std::vector<const Goal*> tutorials;
    for (const Symbol& id : m_MainWaitingList) {
        const Goal* goal = factory->GetGoal(id);
        // An id without a definition is passed over and does not end the walk, so tutorial goals
        // behind it are still reached.
        if (!goal)
            continue;
        // A repeatable tutorial goal ends the walk just as a goal of another kind does.
        if (!goal->HasFlags(GoalFactory::Tutorial) || goal->HasFlags(GoalFactory::Repeatable))
            break;
        tutorials.push_back(goal);
    }
    for (const Goal* goal : tutorials)
        if (test(*goal))
            CheckGoalComplete(goal);
}

void GoalKeeper::CheckGoalComplete(const Goal* goal)
{
    if (!goal)
        return;
    // Nothing is completed directly here. Either the watcher takes the count and this call ends,
    // or the goal's id goes to the scene as an event; when the watcher list reports that it
    // registered nothing, the scene is used after all.
    if (goal->m_Watcher.m_WatcherType == Symbol(WATCHERTYPE_MULTICOMPLETE)) {
        // The watcher counts the completions; the tick completes the goal
        // once the count reaches its target.
        SaveGame* save = m_SaveGame.get();
        if (save &&
            save->GetGoalList().GetWatcherList().RegisterConditionalChange(Symbol(WATCHERTYPE_MULTICOMPLETE),
                                                                         goal->m_ID, 1))
            return;
    }
    if (IPlacedObjectScene* scene = PlacedScene())
        scene->CompleteEvent(goal->m_ID);
}

// ---- Entry points ----

void GoalKeeper::CheckGoalComplete(const ObjectType* type, GoalType goalType)
{
    // The tests may capture the arguments by reference because CheckGoalCompleteWith runs them
    // before it returns and keeps none of them.
    CheckGoalCompleteWith(
        [&](const Goal& goal) { return CheckGoalCompleteFocusObject(goal, goalType, type); });
    // The tutorial event is sent whether or not a goal passed above, and for any building that
    // derives from the abstract workplace.
    if (goalType == BuildBuilding && type && type->IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)))
        if (IPlacedObjectScene* scene = PlacedScene())
            scene->CompleteEvent(Symbol(GOAL_TUTE_BUILD_WORK));
}

void GoalKeeper::CheckGoalComplete(const Symbol& symbol, GoalType goalType)
{
    CheckGoalCompleteWith(
        [&](const Goal& goal) { return CheckGoalCompleteFocusAction(goal, symbol, goalType); });
}

void GoalKeeper::CheckGoalComplete(const Symbol& first, const Symbol& second, GoalType goalType)
{
    CheckGoalCompleteWith([&](const Goal& goal) {
        return CheckGoalCompleteFocusRelationship(goal, first, second, goalType);
    });
}

void GoalKeeper::CheckGoalCompleteWithAmount(const Symbol& symbol, GoalType goalType, int amount)
{
    CheckGoalCompleteWith(
        [&](const Goal& goal) { return CheckGoalCompleteWithAmount(goal, goalType, symbol, amount); });
}

void GoalKeeper::CheckTimedActionGoalComplete(const Action* action, const Symbol& targetType)
{
    // A type without a definition leaves `target` null, and CheckGoalCompleteTimedAction then does
    // not apply the goal's focus object.
    const IObjectType* target = FindObjectType(targetType);
    CheckGoalCompleteWith([&](const Goal& goal) { return CheckGoalCompleteTimedAction(goal, action, target); });
}

void GoalKeeper::CheckGoalCompleteOnActionEnd(const Action* action, IZebObject* zeb, IMapObject* target,
                                              const Symbol& argument)
{
    const IObjectType* targetType = target ? target->GetObjectType() : nullptr;
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    // The home and the type are copied before any goal is completed, so each test compares the
    // same values even if a completion changes the record. Without a record both stay unset.
    const Symbol home = record ? record->GetHome() : Symbol();
    const Symbol zebType = record ? record->GetObjectType() : Symbol();
    // The goals are tested even when `action` is null: a UseObject goal that names no focus action
    // can pass on the target alone.
    CheckGoalCompleteWith([&](const Goal& goal) {
        return CheckGoalCompleteWithAction(goal, action, targetType, home, zebType);
    });
    if (!action)
        return;
    // Planting and cooking get a second round under their own goal types, matched by what was
    // planted or cooked and not by the action. It comes after the first round, so it sees what
    // that one completed.
    if (action->GetID() == Symbol(ACTION_PLANT))
        CheckGoalComplete(argument, GrowSeed);
    else if (action->GetID() == Symbol(ACTION_MAKEMEAL))
        CheckGoalComplete(argument, Bake);
}

void GoalKeeper::CheckBuyHouseQualityComplete(const Symbol& quality)
{
    CheckGoalCompleteWith([&](const Goal& goal) { return CheckGoalCompleteHouseQuality(goal, quality); });
}

void GoalKeeper::CheckGoalTypeAutoComplete(GoalType goalType)
{
    CheckGoalCompleteWith([&](const Goal& goal) { return CheckGoalCompleteGoalTypeAuto(goal, goalType); });
}

void GoalKeeper::CheckSpecialGoalTypeComplete(GoalType goalType)
{
    CheckGoalCompleteWith([&](const Goal& goal) { return CheckGoalCompleteSpecialType(goal, goalType); });
}

void GoalKeeper::CheckStarRatingGoalComplete(const ObjectType* type, GoalType goalType)
{
    CheckGoalCompleteWith([&](const Goal& goal) { return CheckGoalCompleteStarRating(goal, goalType, type); });
}

void GoalKeeper::CheckBetterObjectGoalComplete(const ObjectType* type)
{
    CheckGoalCompleteWith([&](const Goal& goal) { return CheckGoalCompleteBetterObject(goal, type); });
}

// ---- The per-goal tests ----

bool GoalKeeper::CheckGoalCompleteFocusObject(const Goal& goal, GoalType goalType, const IObjectType* type) const
{
    return IsSet(goal.m_FocusObject) && goal.m_GoalType == goalType && IsFocusObject(goal, type);
}

bool GoalKeeper::CheckGoalCompleteFocusAction(const Goal& goal, const Symbol& symbol, GoalType goalType) const
{
    if (!IsSet(symbol) || goal.m_GoalType != goalType)
        return false;
    // A goal with neither extra data nor a focus has nothing to compare the symbol with.
    if (!goal.m_Extra.IsValid() && !IsSet(goal.m_FocusAction) && !IsSet(goal.m_FocusObject))
        return false;
    if (!IsWithinFocusTime(goal))
        return false;
    // One match among the three is enough. `symbol` is known to be set here, so a goal that lacks
    // one of these values cannot match through an empty symbol.
    return symbol == goal.m_Extra.Get<Symbol>("focus_symbol", Symbol()) || symbol == goal.m_FocusAction ||
           symbol == goal.m_FocusObject;
}

bool GoalKeeper::CheckGoalCompleteFocusRelationship(const Goal& goal, const Symbol& first, const Symbol& second,
                                                    GoalType goalType) const
{
    if (!IsSet(first) || !IsSet(second) || goal.m_GoalType != goalType)
        return false;
    if (!goal.m_Extra.IsValid() && (!IsSet(goal.m_FocusRelationship) || !IsSet(goal.m_FocusObject)))
        return false;
    if (!IsWithinFocusTime(goal))
        return false;
    // The order of the arguments matters: the relationship first, the object second. Both are
    // compared for equality, so unlike IsFocusObject a derived type does not match. Both arguments
    // are set, so an unset focus fails here too.
    return goal.m_FocusRelationship == first && goal.m_FocusObject == second;
}

bool GoalKeeper::CheckGoalCompleteWithAmount(const Goal& goal, GoalType goalType, const Symbol& symbol,
                                             int amount) const
{
    // A missing amount_int counts as 0, which leaves the symbol as the only real condition. With
    // amount_int 500, an amount of 499 fails and 500 passes. The amount must come from this one
    // event; nothing is added up here.
    const Symbol focus = goal.m_Extra.Get<Symbol>("focus_symbol", Symbol());
    return amount >= goal.m_Extra.Get<int32_t>("amount_int", 0) && IsSet(focus) && goal.m_GoalType == goalType &&
           focus == symbol;
}

bool GoalKeeper::CheckGoalCompleteTimedAction(const Goal& goal, const Action* action,
                                              const IObjectType* target) const
{
    if (goal.m_GoalType != DoAction || !IsFocusAction(goal, action))
        return false;
    // The focus object restricts the goal only when the target's type is known; a null target
    // passes.
    if (IsSet(goal.m_FocusObject) && target && !target->IsType(goal.m_FocusObject))
        return false;
    // Both tests are needed: IsWithinFocusTime is true for a goal without a window, so alone it
    // would let an untimed action goal pass here.
    return IsTimedComplete(goal) && IsWithinFocusTime(goal);
}

bool GoalKeeper::CheckGoalCompleteWithAction(const Goal& goal, const Action* action, const IObjectType* target,
                                             const Symbol& home, const Symbol& zebType) const
{
    // The two groups mirror each other: the "use" goals require the focus object and treat the
    // action as optional, the "do" goals require the action and treat the object as optional.
    bool passes = false;
    switch (goal.m_GoalType) {
    case UseNeighbours:
    case UseObject:
        passes = (!IsSet(goal.m_FocusAction) || IsFocusAction(goal, action)) && IsFocusObject(goal, target);
        break;
    case DoAction:
    case DoActionNeighbours:
        passes = IsFocusAction(goal, action) && (!IsSet(goal.m_FocusObject) || IsFocusObject(goal, target));
        break;
    default:
        return false;
    }
    if (!passes)
        return false;
    if (goal.m_GoalType == UseNeighbours || goal.m_GoalType == DoActionNeighbours) {
        // A neighbour's goal needs the Zeb away from its own home.
        const IPlacedObjectScene* scene = PlacedScene();
        // The goal is refused only when the world's house is known to be the Zeb's home; without a
        // scene or a world this condition is not applied.
        const ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
        if (world && world->GetHouseID() == home)
            return false;
    }
    // The optional "type" value may be met from either side, by the Zeb's type or by the target's.
    // As in IsSpecialZeb, a Zeb type without a definition is compared by id alone.
    const Symbol kind = goal.m_Extra.Get<Symbol>("type", Symbol());
    if (IsSet(kind)) {
        const ObjectType* zeb = FindObjectType(zebType);
        const bool zebIsKind = zeb ? zeb->IsType(kind) : zebType == kind;
        if (!zebIsKind && !(target && target->IsType(kind)))
            return false;
    }
    return IsWithinFocusTime(goal);
}

bool GoalKeeper::CheckGoalCompleteHouseQuality(const Goal& goal, const Symbol& quality) const
{
    if (goal.m_GoalType != BuyHouseQuality || !goal.m_Extra.IsValid())
        return false;
    // A missing or empty list matches no quality, so such a goal does not pass.
    const serialization::Array qualities = goal.m_Extra.Get<serialization::Array>("focus_array", {});
    for (int i = 0; i < qualities.Size(); ++i)
        if (qualities.Get<Symbol>(i, Symbol()) == quality)
            return true;
    return false;
}

bool GoalKeeper::CheckGoalCompleteGoalTypeAuto(const Goal& goal, GoalType goalType) const
{
    return goal.m_GoalType == goalType;
}

bool GoalKeeper::CheckGoalCompleteSpecialType(const Goal& goal, GoalType goalType) const
{
    return goal.m_GoalType == goalType && IsGoalCompleteSpecialType(goal);
}

bool GoalKeeper::CheckGoalCompleteStarRating(const Goal& goal, GoalType goalType, const IObjectType* type) const
{
    // IsFocusObject must come before the quality is read, since it is what rules out a null
    // `type`. With focus_int 3, a quality of 3 passes and 2 does not; a missing value becomes -1.
    return IsSet(goal.m_FocusObject) && goal.m_GoalType == goalType && IsFocusObject(goal, type) &&
           type->GetQuality() >= goal.m_Extra.Get<int32_t>("focus_int", -1);
}

bool GoalKeeper::CheckGoalCompleteBetterObject(const Goal& goal, const ObjectType* type) const
{
    // Rules out a null `type` as well, which both cases below dereference.
    if (!IsFocusObject(goal, type))
        return false;
    switch (goal.m_GoalType) {
    case BuyObjectStarRating:
        return type->GetQuality() >= goal.m_Extra.Get<int32_t>("focus_int", -1);
    case BetterObject: {
        SaveGame* save = m_SaveGame.get();
        // The price to beat was stored as the goal's state when it became active. Reaching it is
        // enough: with a state of 250, a cost of 250 passes and 249 does not. Without a save it is
        // 0.
        const int priceToBeat = save ? save->GetGoalList().GetStateForActiveGoal(goal.m_ID) : 0;
        return ZebcoinCost(*type) >= priceToBeat;
    }
    default:
        return false;
    }
}

// ---- Focus time ----

bool GoalKeeper::IsTimedComplete(const Goal& goal) const
{
    if (!goal.m_Extra.IsValid())
        return false;
    // Any one of the four values makes the goal a timed one, and the minute 0 counts as set.
    return IsSet(goal.m_Extra.Get<Symbol>("focus_day", Symbol())) || FocusMinute(goal, "focus_time") >= 0 ||
           FocusMinute(goal, "focus_time_start") >= 0 || FocusMinute(goal, "focus_time_end") >= 0;
}

bool GoalKeeper::IsWithinFocusTime(const Goal& goal) const
{
    if (!IsTimedComplete(goal))
        return true;
    const IPlacedObjectScene* scene = PlacedScene();
    // Without a scene the clock reads as minute 0 of day 0, so a timed goal is judged as if it
    // were midnight on a Monday.
    const int32_t now = scene ? scene->GetGameTime() : 0;
    const int32_t absolute = scene ? scene->GetGameTimeAbs() : 0;
    const int32_t variance = Tweaks::TIMED_GOAL_VARIANCE;
    const int32_t focus = FocusMinute(goal, "focus_time");
    const int32_t start = FocusMinute(goal, "focus_time_start");
    const int32_t end = FocusMinute(goal, "focus_time_end");

    // The branches are tried in turn: the span around focus_time, then a goal that names only a
    // day and so accepts any minute, then the start and end, which must both be set. A goal that
    // misses its focus_time can still pass by its start and end.
    bool inside = false;
    if (focus >= 0 && IsTimeInRange(now, focus - variance, focus + variance))
        inside = true;
    else if (focus < 0 && start < 0 && end < 0)
        inside = true;
    else if (start >= 0 && end >= 0 && IsTimeInRange(now, start, end))
        inside = true;

    const Symbol day = goal.m_Extra.Get<Symbol>("focus_day", Symbol());
    if (!IsSet(day))
        return inside;
    // The stretch of a window that runs past midnight belongs to the day on
    // which the window began: after midnight the focus day is the day before
    // now, so a Monday 23:50 goal still counts at 00:15 on Tuesday, and not
    // at 00:15 on Monday.
    const bool pastMidnight = focus >= 0 && focus + variance > kMinutesPerDay &&
                              now <= focus + variance - kMinutesPerDay;
    // With focus 1430 and a variance of 30 the sum is 1460, so minutes 0 to 20 belong to the day
    // before. At absolute minute 1455 the clock shows 15, and 1455 - 1440 = 15 gives Monday. On
    // day 0 the subtraction goes below zero, GetDayOfWeek returns the empty symbol and no focus
    // day matches.
    const Symbol windowDay = GetDayOfWeek(pastMidnight ? absolute - kMinutesPerDay : absolute);
    return day == windowDay && inside;
}

// ---- Goals judged from the state of the town ----

bool GoalKeeper::IsGoalCompleteSpecialType(const Goal& goal) const
{
    switch (goal.m_GoalType) {
    case BuildBuilding: {
        const SaveGame* save = m_SaveGame.get();
        if (!save)
            return false;
        // The focus may be a concrete building, found unlocked at once, or a type that stands for
        // several, in which case one unlocked, non-abstract type among them is enough.
        if (save->IsBuildingUnlocked(goal.m_FocusObject))
            return true;
        const ObjectFactory* types = ObjectFactory::GetInstance();
        if (!types || !IsSet(goal.m_FocusObject))
            return false;
        for (const ObjectType* type : types->FindObjectTypes(goal.m_FocusObject))
            if (!type->IsAbstract() && save->IsBuildingUnlocked(type->GetID()))
                return true;
        return false;
    }
    case CareerOrHobbyLevel:
        // Extra data must exist, but a value missing from it becomes an unset symbol or 0, which
        // HasCareerOrHobbyLevel takes as no requirement and accepts. ZebWithRelationships below
        // works the same way.
        return goal.m_Extra.IsValid() &&
               HasCareerOrHobbyLevel(goal.m_Extra.Get<Symbol>("focus_symbol", Symbol()),
                                     goal.m_Extra.Get<int32_t>("focus_int", 0));
    case ZebWithRelationships:
        return goal.m_Extra.IsValid() &&
               HasZebWithRelationships(goal.m_Extra.Get<int32_t>("focus_int", 0),
                                       goal.m_Extra.Get<serialization::Array>("focus_array", {}));
    default:
        return false;
    }
}

// ---- Queries over the controllable Zebs ----

template <class Visit>
void GoalKeeper::ForEachControllableZeb(const Visit& visit) const
{
    const SaveGame* save = m_SaveGame.get();
    if (!save)
        return;
    // An id without a record is skipped and does not end the walk. The shared pointer keeps the
    // record alive while `visit` uses it.
    for (const Symbol& id : save->GetControllableZebIds())
        if (const std::shared_ptr<const ZebRecord> record = save->GetZebRecord(id))
            if (!visit(*record))
                return;
}

template <class Visit>
void GoalKeeper::ForEachControllableZebInScene(const Visit& visit) const
{
    IPlacedObjectScene* placed = PlacedScene();
    const ISceneGame* scene = placed ? placed->GetSceneGame() : nullptr;
    if (!scene)
        return;
    ForEachControllableZeb([&](const ZebRecord& record) {
        IZebObject* zeb = scene->GetZeb(record.GetID());
        // A Zeb that is not in the scene returns true, because false would stop the walk before
        // the remaining Zebs.
        return zeb ? visit(record, *zeb) : true;
    });
}

bool GoalKeeper::HasCareerOrHobbyLevel(Symbol id, int level) const
{
    // No requirement counts as met, even in a town without controllable Zebs.
    if (!IsSet(id) || level == 0)
        return true;
    bool found = false;
    ForEachControllableZeb([&](const ZebRecord& record) {
        // Stored levels count from 0 and the goal's level from 1, so a goal for level 3 passes at
        // a stored level of 2.
        found = (record.GetCareerID() == id && record.GetCareerLevel() >= level - 1) ||
                (record.GetCurrentHobby().GetID() == id && record.GetHobbyLevel(id) >= level - 1);
        // Stopping at the first match is what keeps the result: `found` is assigned anew on each
        // visit, so another visit would overwrite it. The queries below that use `found` depend on
        // the same rule.
        return !found;
    });
    return found;
}

bool GoalKeeper::HasZebWithRelationships(int count, const serialization::Array& states) const
{
    if (count == 0 || states.Size() == 0)
        return true;
    bool found = false;
    ForEachControllableZeb([&](const ZebRecord& record) {
        // The count starts again for each Zeb, so one Zeb must reach it alone; relationships of
        // several Zebs are not added together.
        int matching = 0;
        for (int i = 0; i < record.GetRelationshipCount(); ++i) {
            const Symbol state = record.GetRelationshipAtIndex(i).GetRelationshipState();
            for (int s = 0; s < states.Size(); ++s)
                if (states.Get<Symbol>(s, Symbol()) == state) {
                    ++matching;
                    // Leaves the list of states, so a relationship counts once even if its state
                    // is listed twice.
                    break;
                }
        }
        found = matching >= count;
        return !found;
    });
    return found;
}

int GoalKeeper::GetPlatinumMoodZebCount() const
{
    int count = 0;
    ForEachControllableZeb([&](const ZebRecord& record) {
        count += record.HasPlatinumMood() ? 1 : 0;
        return true;
    });
    return count;
}

bool GoalKeeper::CanStartPlatinumMoodGoal() const
{
    bool found = false;
    ForEachControllableZeb([&](const ZebRecord& record) {
        // One Zeb without the mood is enough. With no controllable Zebs nothing is found and the
        // goal cannot start.
        found = !record.HasPlatinumMood();
        return !found;
    });
    return found;
}

bool GoalKeeper::CanStartMaxMotiveGoal(const Symbol& motive) const
{
    bool found = false;
    ForEachControllableZeb([&](const ZebRecord& record) {
        // A motive level of 1.0 is treated as full, so there must be an ordinary Zeb with room
        // left to fill it.
        found = !IsSpecialZeb(record) && record.GetMotiveLevel(motive) < 1.0f;
        return !found;
    });
    return found;
}

bool GoalKeeper::ZebHasJob() const
{
    bool found = false;
    ForEachControllableZeb([&](const ZebRecord& record) {
        found = !IsSpecialZeb(record) && !HasNoCareer(record);
        return !found;
    });
    return found;
}

bool GoalKeeper::ZebIsUnemployed() const
{
    bool found = false;
    ForEachControllableZeb([&](const ZebRecord& record) {
        // This is not the opposite of ZebHasJob: in a town with one employed and one jobless Zeb
        // both are true, and with only special Zebs both are false.
        found = !IsSpecialZeb(record) && HasNoCareer(record);
        return !found;
    });
    return found;
}

bool GoalKeeper::ZebIsDoingAction(const Symbol& actionType) const
{
    bool found = false;
    ForEachControllableZebInScene([&](const ZebRecord& record, const IZebObject& zeb) {
        const Action* action = zeb.GetAction();
        found = !IsSpecialZeb(record) && action && action->IsType(actionType);
        return !found;
    });
    return found;
}

int GoalKeeper::GetZebCountDoingAction(const Symbol& actionType) const
{
    int count = 0;
    ForEachControllableZebInScene([&](const ZebRecord&, const IZebObject& zeb) {
        const Action* action = zeb.GetAction();
        // Special Zebs are counted here, while ZebIsDoingAction leaves them out, so the count can
        // be above 0 when that query says false.
        count += action && action->IsType(actionType) ? 1 : 0;
        return true;
    });
    return count;
}

int GoalKeeper::GetZebCountRelationships(const Symbol& state) const
{
    // Only Zebs present in the scene add to the sum, which is halved with rounding down: 4 gives 2
    // and 3 gives 1, while a single sighting stays 1.
    int count = 0;
    ForEachControllableZebInScene([&](const ZebRecord& record, const IZebObject&) {
        for (int i = 0; i < record.GetRelationshipCount(); ++i)
            count += record.GetRelationshipAtIndex(i).GetRelationshipState() == state ? 1 : 0;
        return true;
    });
    // Two Zebs of the town see the same relationship from both sides.
    return count >= 2 ? count / 2 : count;
}

int GoalKeeper::ZebCountWithCareerHighestLevel(const Symbol& career) const
{
    int count = 0;
    ForEachControllableZeb([&](const ZebRecord& record) {
        const Career* definition = record.GetCareerID() == career ? record.GetCareer() : nullptr;
        // The stored level counts from 0, so in a career of 5 levels the highest is stored as 4.
        // Only the career held now counts, and one without a definition adds nothing.
        count += definition && record.GetCareerLevel() + 1 == definition->GetLevelCount() ? 1 : 0;
        return true;
    });
    return count;
}

int GoalKeeper::ZebCountReachedCareerHighestLevel(const Symbol& career) const
{
    int count = 0;
    ForEachControllableZeb([&](const ZebRecord& record) {
        // The record itself answers for the given career; unlike the query above, nothing here
        // requires it to be the one the Zeb holds now.
        count += record.IsCareerMaxed(career) ? 1 : 0;
        return true;
    });
    return count;
}

bool GoalKeeper::ObjectTypeIsUnlocked(const ObjectType* type) const
{
    if (!type)
        return false;
    if (!type->IsAbstract())
        return type->ObjectIsUnlocked();
    const ObjectFactory* types = ObjectFactory::GetInstance();
    if (!types)
        return false;
    // An abstract type counts as unlocked when at least one type directly below it is; types
    // further down are not looked at.
    return types->FirstObjectType([&](const ObjectType* candidate) {
        return candidate->GetSuperType() == type && candidate->ObjectIsUnlocked();
    }) != nullptr;
}

} // namespace qf::app
