// The goal keeper's completion side: completing a goal and paying it, the win
// conditions the tick tests, the parallel queue of the live events, the new
// achievements after loading, and the goal bribe.
#include "goals/live/GoalKeeper.h"

#include "game/IAppEngine.h"
#include "game/Time.h"
#include "goals/GoalSet.h"
#include "goals/live/TimedEventData.h"
#include "notifications/IGameLayer.h"
#include "notifications/IHelpManager.h"
#include "notifications/INotificationDirector.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalList.h"
#include "savegame/ObjectWriteStamps.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>

namespace qf::app {

namespace {

// Finishes goals for the keeper and works out which goals are due to finish. GoalCompleted frees a
// goal's slot, pays its rewards, sets the follow-up timer of its bucket and ends in UpdateGoals,
// so the next goal can start, and even complete, inside the same call. GetGoalsToTestForWin
// gathers the candidates and CheckWinCondition decides on one goal. The candidate list and the
// bribe's readings are both kept under a stamp of the save and made again when that stamp no
// longer fits, so what they depend on has to show in the stamp or be tested afresh.
constexpr int32_t kTelemetryParallelGoalCompleted = 1970;
constexpr int32_t kTelemetryParallelSetQueued = 1971;
constexpr int32_t kTelemetryParallelSetCompleted = 1972;

bool IsValidGoal(const Symbol& symbol)
{
    return symbol != Symbol();
}

} // namespace

// Returns true when the goal was active or is an achievement, and false for an empty id, without
// goal lists or for a goal in no slot. Because the slot is cleared before anything is paid, a
// second call for the same goal returns false and pays nothing.
bool GoalKeeper::GoalCompleted(const Symbol& goal, ZebObject* zeb, bool show)
{
    GoalList* lists = Lists();
    if (!IsValidGoal(goal) || !lists)
        return false;
    const Goal* definition = Definition(goal);
    // Achievements leave here: they pay no reward, set no timer and run no nested update, and they
    // are not checked for having been started.
    if (definition && definition->GetBucket() == Symbol(GoalFactory::kAchievementBucket)) {
        lists->GetAchievementGoalList().CompleteAchievement(goal);
        lists->GetWatcherList().RemoveWatcher(goal);
        AchievementCompleted(goal);
        return true;
    }
    if (!lists->HasGoal(goal)) {
        // A tutorial goal done before it is offered completes the moment it
        // starts.
        if (definition && definition->HasFlags(GoalFactory::Tutorial) &&
            !definition->HasFlags(GoalFactory::Repeatable))
            lists->MarkTuteGoalAlreadyComplete(goal);
        return false;
    }
    log::info.GetStream() << "GoalKeeper: goal " << goal.c_str() << " completed\n";
    // Counted before the slots are cleared. The finished goal's own watcher stays registered until
    // GoalCompleteTriggers removes it.
    lists->GetWatcherList().RegisterChange(Symbol(WATCHERTYPE_COMPLETEGOAL), 1);
    // HasGoal does not tell which list holds the goal, so it is cleared from both.
    lists->GetMainGoalList().ClearActiveGoal(goal);
    lists->GetParallelGoalList().ClearActiveGoal(goal);
    // A goal without a definition still leaves its slot and counts as completed, but there is no
    // reward to pay and no bucket to choose a timer by.
    if (!definition)
        return true;

    // Every reward is paid, even 0, so the currency telemetry sees each.
    const std::wstring reason = GoalReasonText(goal);
    m_SaveGame->GetProgress().AdjustMoney(definition->m_ZebcoinReward, reason);
    m_SaveGame->AdjustLifestylePoints(definition->m_LifestyleReward, reason);
    m_SaveGame->GetProgress().AdjustMetascoreXP(definition->m_XPReward, reason);
    m_SaveGame->GetProgress().AdjustCurrency3(definition->m_ThirdCurrencyReward, reason);
    const GoalSet* set = definition->GetGoalSet();
    // The bonus comes on top of the goal's own reward under a separate reason: 100 zebcoins and a
    // bonus of 7 are logged as two gains, not as one of 107.
    if (set && set->IsBonusTime()) {
        const std::wstring bonusReason = BonusReasonText(goal);
        m_SaveGame->GetProgress().AdjustMoney(set->m_BonusZebcoins, bonusReason);
        m_SaveGame->GetProgress().AdjustMetascoreXP(set->m_BonusXP, bonusReason);
    }

    IPlacedObjectScene* scene = PlacedScene();
    // The flag governs only the scene's notice and the help event; the rewards, prompts and timers
    // are handled either way.
    if (show) {
        if (scene)
            scene->ShowGoalCompleted(zeb, definition);
        IHelpManager* help = IHelpManager::GetCurrent();
        if (help && IsValidGoal(definition->m_HelpEventFinish))
            help->NotifyCompleteEvent(definition->m_HelpEventFinish);
    }
    // Null asks the layer for every object's use-object prompts.
    if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr)
        icons->RemoveObjectActionEffects(nullptr);

    // -1 stands for "no timer of its own" and falls back to the tuning value below. 0 is a real
    // value and makes the next goal due at once.
    int32_t seconds = definition->m_Extra.IsValid() ? definition->m_Extra.Get<int32_t>("next_goal_timer", -1) : -1;
    if (definition->GetBucket() == Symbol(GoalFactory::kGoalBucket)) {
        if (seconds == -1)
            seconds = Tweaks::GOAL_TRIGGER_TIME;
        lists->GetMainGoalList().SetNextGoalTimer(TimerMilliseconds(seconds));
    } else if (definition->GetBucket() == Symbol(GoalFactory::kParallelBucket)) {
        if (seconds == -1)
            seconds = Tweaks::PARALLEL_GOAL_TRIGGER_TIME;
        lists->GetParallelGoalList().SetNextGoalTimer(TimerMilliseconds(seconds));
        LogGoalTelemetry(kTelemetryParallelGoalCompleted, goal);
        // The index counts from 0: in a set of two goals the second has index 1, and 1 + 1 == 2
        // marks it as the last.
        if (set && definition->m_IndexInSet + 1 == set->m_GoalCount) {
            TimedEventData::Get()->EventConditionMet(set->GetID());
            LogGoalTelemetry(kTelemetryParallelSetCompleted, set->GetID());
        }
    }
    // No time passes in this update, but a timer set to 0 above starts the next goal here, so it
    // has to come after the timer is set.
    UpdateGoals(0);
    return true;
}

// The second step of a completion, apart from GoalCompleted so that the watcher outlives the
// payment. The prompt is reloaded even without goal lists.
void GoalKeeper::GoalCompleteTriggers(const Symbol& goal)
{
    if (GoalList* lists = Lists())
        lists->GetWatcherList().RemoveWatcher(goal);
    ReloadGoalUseObjectPrompt();
}

// Picks the goals won by a count compared with "focus_int". GetGoalsToTestForWin lists them
// untested, and CheckWinCondition needs a case for each type named here: without one its count
// stays 0, which wins for a focus of 0.
bool GoalKeeper::WinConditionCountsTheTown(const Goal& goal)
{
    if (!goal.m_Extra.IsValid())
        return false;
    switch (goal.m_GoalType) {
    case ZebsInPark:
    case ZebsInHouse:
    case ZebsPlatinumMood:
    case TownValue:
    case ZebCount:
    case Zebcoins:
    case MetascoreLevel:
        return true;
    default:
        return false;
    }
}

// Identifies the stored arrays behind the lists, so that an array replaced by another is noticed
// even if the objects of the old one were not written.
std::array<int, 4> GoalKeeper::WinListArrays(GoalList& lists)
{
    return { lists.GetMainGoalList().GetSlotsObject(), lists.GetParallelGoalList().GetSlotsObject(),
             lists.GetAchievementGoalList().GetStartedObject(), lists.GetWatcherList().GetWatchersObject() };
}

// Tells whether the writes since the list was made missed everything it was made from. An empty
// object list means the cache was never filled, or was made without goal lists.
bool GoalKeeper::WinCacheHoldsAfterWrites(const WinCache& cache, GoalList& lists) const
{
    if (cache.m_Objects.empty() || WinListArrays(lists) != cache.m_Arrays)
        return false;
    return HighestObjectWriteStamp(m_SaveGame->GetDatabase(), cache.m_Objects) == cache.m_HighestStamp;
}

// The reference points into the cache, and a later call may refill it, so a loop that completes
// goals must not walk it directly.
const GoalIdList& GoalKeeper::GetGoalsToTestForWin() const
{
    WinCache& cache = m_WinCache;
    const SaveStamp stamp = CurrentStamp();
    if (stamp.m_Database && cache.m_Stamp == stamp)
        return cache.m_Goals;
    GoalList* lists = Lists();
    // The old stamp with the new write count equals the current stamp only if nothing but the
    // write count moved, for example from 41 to 42.
    SaveStamp sameButWrites = cache.m_Stamp;
    sameButWrites.m_WriteCount = stamp.m_WriteCount;
    if (stamp.m_Database && lists && sameButWrites == stamp && WinCacheHoldsAfterWrites(cache, *lists)) {
        // Taking over the new stamp lets the next call return at the first test, without comparing
        // the objects again.
        cache.m_Stamp = stamp;
        return cache.m_Goals;
    }
    cache.m_Goals.clear();
    cache.m_Objects.clear();
    cache.m_Stamp = stamp;
    if (!lists)
        return cache.m_Goals;
    // What the making below reads from the save, taken before it: reading
    // writes nothing, so the stamps are those the list is made under.
    cache.m_Arrays = WinListArrays(*lists);
    // This entry also keeps the object list from being empty, which WinCacheHoldsAfterWrites would
    // take for an unfilled cache.
    cache.m_Objects.push_back(-1);
    lists->GetMainGoalList().AppendObjectsRead(cache.m_Objects);
    lists->GetParallelGoalList().AppendObjectsRead(cache.m_Objects);
    lists->GetAchievementGoalList().AppendObjectsRead(cache.m_Objects);
    lists->GetWatcherList().AppendObjectsRead(cache.m_Objects);
    // Sorted first because unique drops only neighbouring duplicates: -1, 7, 4, 7 becomes -1, 4,
    // 7.
    std::sort(cache.m_Objects.begin(), cache.m_Objects.end());
    cache.m_Objects.erase(std::unique(cache.m_Objects.begin(), cache.m_Objects.end()), cache.m_Objects.end());
    cache.m_HighestStamp = stamp.m_Database ? HighestObjectWriteStamp(*stamp.m_Database, cache.m_Objects) : 0;
    GoalIdList active;
    lists->GetMainGoalList().ForEach([&active](const Symbol& goal) { active.push_back(goal); });
    lists->GetParallelGoalList().ForEach([&active](const Symbol& goal) { active.push_back(goal); });
    lists->GetAchievementGoalList().GetActiveAchievementList(active);
    // Apart from the town's counts, a win condition reads only the
    // definitions and the watchers, which the stamp covers.
    for (const Symbol& goal : active) {
        const Goal* definition = Definition(goal);
        // A town count can change without a change in what the cache watches, so such a goal is
        // listed whether or not it is won now. Being listed is therefore no proof of a win.
        if (IsValidGoal(goal) && ((definition && WinConditionCountsTheTown(*definition)) || CheckWinCondition(goal)))
            cache.m_Goals.push_back(goal);
    }
    return cache.m_Goals;
}

bool GoalKeeper::CheckWinCondition(const Symbol& goal) const
{
    const Goal* definition = Definition(goal);
    // An id without a definition counts as won, which lets the tick take it out of its slot; the
    // empty id does not.
    if (!definition)
        return IsValidGoal(goal);
    if (definition->HasFlags(GoalFactory::Disabled))
        return true;
    GoalList* lists = Lists();
    if (!lists)
        return false;
    if (WinConditionCountsTheTown(*definition)) {
        const int focus = definition->m_Extra.Get<int32_t>("focus_int", 0);
        const IPlacedObjectScene* scene = PlacedScene();
        // Keeps "cannot be counted here" apart from a count of 0, which would otherwise win
        // against a focus of 0.
        bool counted = true;
        int count = 0;
        switch (definition->m_GoalType) {
        case ZebsInPark: {
            const ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
            counted = world && world->GetHouseID() == Symbol(LAKE);
            count = counted ? scene->GetActiveControllableZebCount() : 0;
            break;
        }
        case ZebsInHouse:
            counted = scene && !scene->IsTownMapView() && !scene->IsPlayerAtCommunityLot();
            count = counted ? scene->GetActiveControllableZebCount() : 0;
            break;
        case ZebsPlatinumMood:
            count = GetPlatinumMoodZebCount();
            break;
        case TownValue:
            count = m_SaveGame->GetTownmapValue();
            break;
        case ZebCount:
            count = m_SaveGame->GetTownmapZebCount();
            break;
        case Zebcoins:
            count = m_SaveGame->GetMoney();
            break;
        case MetascoreLevel:
            count = m_SaveGame->GetMetascoreLevel();
            break;
        default:
            break;
        }
        // Reaching the focus is enough: 500 zebcoins win against 500 but not against 501. A count
        // that falls short still leaves the watcher below to decide.
        if (counted && count >= focus)
            return true;
    }
    return lists->GetWatcherList().CheckConditionMet(goal);
}

// The goals only wait in the queue; NewParallelGoal with an empty id takes the first of them.
void GoalKeeper::QueueParallelGoals(const Symbol& goalSet)
{
    if (const GoalFactory* factory = GoalFactory::GetInstance())
        factory->GetGoalListFromSet(Symbol(GoalFactory::kParallelBucket), goalSet, m_ParallelQueue);
    LogGoalTelemetry(kTelemetryParallelSetQueued, goalSet);
    SendGoalChanged();
}

void GoalKeeper::ClearParallelGoals()
{
    // The slots keep their states and the timer runs on.
    if (GoalList* lists = Lists())
        lists->GetParallelGoalList().ClearActiveGoalList();
    m_ParallelQueue.clear();
}

void GoalKeeper::TriggerNewAchievements()
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    AchievementGoalList& achievements = lists->GetAchievementGoalList();
    if (!achievements.HasNewAchievements())
        return;
    GoalIdList waiting;
    achievements.GetNewAchievementList(waiting);
    // The loop walks a copy because it erases each handled id from the waiting list, which would
    // invalidate the iterators of a loop over that list.
    const GoalIdList taken = waiting;
    for (const Symbol& id : taken) {
        const Goal* definition = Definition(id);
        if (!definition)
            continue;
        // The second test looks for the skate path among the houses of the save, so a path bought
        // earlier completes the achievement at once.
        const bool done = IsNewGoalAlreadyCompleted(*definition) ||
                          (id == Symbol(ACHIEVEMENT_BUILD_PROSKATER) &&
                           m_SaveGame->GetHouses().SomeoneOwnsObject(Symbol(OBJECT_ROAD_PATH_SKATE), true));
        if (done) {
            achievements.CompleteAchievement(id);
            AchievementCompleted(id);
        } else {
            achievements.StartAchievement(id, NewGoalTriggers(id));
        }
        waiting.erase(std::find(waiting.begin(), waiting.end(), id));
    }
    // Ids without a definition were never listed, so "goal_new" ends empty.
    achievements.SaveNewAchievementList(waiting);
}

// Raises the lifestyle points to the autocomplete cost when a main goal that is no tutorial has
// been stuck long enough. The conditions are read one by one, and a value is fetched only once
// those before it hold.
void GoalKeeper::UpdateGoalBribe()
{
    if (!m_SaveGame || m_SaveGame->IsInactivityPresentTime(false))
        return;
    BribeReadings& kept = m_BribeReadings;
    if (!kept.m_Valid || !(kept.m_Stamp == CurrentStamp())) {
        kept = BribeReadings();
        const Goal* main = Definition(GetMainGoal());
        kept.m_MainBribable = main && !main->HasFlags(GoalFactory::Tutorial);
        kept.m_Valid = true;
        kept.m_Stamp = CurrentStamp();
    }
    if (!kept.m_MainBribable)
        return;
    SaveGameGoals& goals = m_SaveGame->GetGoals();
    const int64_t now = Time::Get().NowUTC();
    const int64_t day = Time::GetDayInSecs();
    const int64_t wait = day * int64_t(Tweaks::TWEAK_GOAL_BRIBE_WAIT_DAYS);
    const int64_t frequency = day * int64_t(Tweaks::TWEAK_GOAL_BRIBE_FREQUENCY_DAYS);
    // A reading that writes (a save without the below-cost time takes now)
    // moves the stamp: the readings are kept under the stamp after it.
    const auto read = [&](bool& has, auto& value, auto get) {
        if (!has) {
            value = get();
            has = true;
            kept.m_Stamp = CurrentStamp();
        }
        return value;
    };
    // The comparison is strict: with a wait of 2 days, 172800 seconds are not enough and 172801
    // are. A time in the future gives a negative difference and fails too.
    if (!(now - read(kept.m_HasTriggerTime, kept.m_TriggerTime, [&] { return goals.GetGoalTriggerTime(); }) > wait))
        return;
    if (!(now - read(kept.m_HasLPBelowCostTime, kept.m_LPBelowCostTime,
                     [&] { return goals.GetLPBelowGoalAutocompleteCostTime(); }) > wait))
        return;
    if (!(now - read(kept.m_HasBribeTime, kept.m_BribeTime, [&] { return goals.GetGoalBribeTime(); }) > frequency))
        return;
    const int cost = Tweaks::TWEAK_GOAL_AUTOCOMPLETE;
    const int lifestylePoints = read(kept.m_HasLifestylePoints, kept.m_LifestylePoints,
                                     [&] { return m_SaveGame->GetLifestylePoints(); });
    if (!(lifestylePoints < cost))
        return;
    // The payment changes what was read, so the next call has to read everything again.
    kept.m_Valid = false;
    // Tops up to exactly the cost: with a cost of 50 and 20 points, 30 are added.
    m_SaveGame->AdjustLifestylePoints(cost - lifestylePoints, L"GoalBribe");
    // Set before the save is requested, so that the points and the time that holds back the next
    // bribe are both in place for it.
    goals.SetGoalBribeTime(now);
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    String text = StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_GOAL_BRIBE_MSG"));
    // The message names the full cost, not the points added.
    internal::Replace(FormatOptions::Default, text, 0, cost);
    MessageBox::CreateMessage(Symbol("STRING_GOAL_BRIBE"), text, Symbol(SOUND_UI_GENERIC_SELECTITEM));
}

} // namespace qf::app
