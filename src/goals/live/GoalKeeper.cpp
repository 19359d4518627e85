// The goal keeper's life cycle: the tick, the next-goal timers, offering main
// and parallel goals, starting a goal and the keeper's queries.
#include "goals/live/GoalKeeper.h"

#include "data/DigReward.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "game/TimeValue.h"
#include "goals/live/TimedEventData.h"
#include "notifications/IGameLayer.h"
#include "notifications/IHelpManager.h"
#include "notifications/INotificationDirector.h"
#include "qf/LogBuffer.h"
#include "people/live/ZebObject.h"
#include "qf/math/Saturate.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalList.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace qf::app {

namespace {

constexpr int32_t kTelemetryGoalStarted = 1847;
constexpr int32_t kTelemetryParallelGoalStarted = 1969;
constexpr int32_t kTelemetryKeyId = 15;
constexpr int32_t kTelemetryKeyLevel = 21;
// The longest goal id text sent as a reason or to telemetry; BonusReasonText keeps to the same
// total.
constexpr size_t kTelemetryIdLength = 20;

// The empty symbol stands for "no goal" throughout the keeper: a free slot, an unset event or a
// request to choose one.
bool IsValid(const Symbol& symbol)
{
    return symbol != Symbol();
}

// Widens byte by byte without decoding, and takes null as empty text. The cast to unsigned char
// keeps bytes of 0x80 and above positive: 0xE9 becomes 233, where a signed char would turn into a
// negative value first.
std::wstring Widen(const char* text)
{
    std::wstring wide;
    for (const char* c = text ? text : ""; *c; ++c)
        wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

// Keeps the end and not the start, because ids tend to share their prefix and differ in the tail.
// The size is compared first, since the subtraction is unsigned and would wrap for shorter text.
std::wstring LastCharacters(const std::wstring& text, size_t count)
{
    return text.size() <= count ? text : text.substr(text.size() - count);
}

ISceneGame* SceneGameOf(IPlacedObjectScene* scene)
{
    return scene ? scene->GetSceneGame() : nullptr;
}

// The GoalChanged event as the HUD takes it: no payload.
const wchar_t kGoalChangedEventName[] = L"GoalChangedEvent";
class GoalChangedEvent : public BaseEvent<EventGoalChanged, kGoalChangedEventName> {
public:
    // Copies the event as its own type, so whoever keeps the clone does not depend on the
    // temporary that SendGoalChanged passes.
    std::shared_ptr<Event> Clone() const override { return std::make_shared<GoalChangedEvent>(*this); }
};

} // namespace

// Picks up the state the save left. The two orders are read into the keeper's own lists, which it
// changes from then on and which reach the save again through Save; without a save the keeper
// stays empty and its methods do nothing.
GoalKeeper::GoalKeeper(std::shared_ptr<SaveGame> saveGame, IPlacedObjectScene* scene)
    : m_SaveGame(std::move(saveGame)), m_Scene(scene)
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    SimpleGoalList& main = lists->GetMainGoalList();
    SimpleGoalList& parallel = lists->GetParallelGoalList();
    // A negative timer means none has been set yet. A stored 0 is a timer that has run out and
    // must be kept, or loading a game would delay the next goal.
    if (main.GetNextGoalTimer() < 0)
        main.SetNextGoalTimer(TimerMilliseconds(Tweaks::GOAL_TRIGGER_TIME));
    if (parallel.GetNextGoalTimer() < 0)
        parallel.SetNextGoalTimer(TimerMilliseconds(Tweaks::PARALLEL_GOAL_TRIGGER_TIME));
    main.GetGoalOrderList(m_MainWaitingList);
    parallel.GetGoalOrderList(m_ParallelQueue);
    main.ForEach([](const Symbol& goal) {
        if (IsValid(goal))
            log::info.GetStream() << "GoalKeeper: goal " << goal.c_str() << " is active\n";
    });
}

// The registered scene is checked even when the keeper was given one: with none registered the
// answer is null, so m_Scene is not used after the world has gone. Callers must cope with null.
IPlacedObjectScene* GoalKeeper::PlacedScene() const
{
    IPlacedObjectScene* registered = IPlacedObjectScene::GetCurrent();
    if (!registered)
        return nullptr;
    return m_Scene ? m_Scene : registered;
}

GoalKeeper::~GoalKeeper() = default;

GoalList* GoalKeeper::Lists() const
{
    return m_SaveGame ? &m_SaveGame->GetGoalList() : nullptr;
}

// Multiplies in 64 bits and clamps, since anything above 2147483 seconds would overflow 32-bit
// milliseconds. For example, 3000000 seconds gives 2147483647 and not a negative number, which the
// constructor would read as "not set".
int32_t GoalKeeper::TimerMilliseconds(int32_t seconds)
{
    return SaturateToInt32(int64_t(seconds) * 1000);
}

// Looks the factory up on each call, so definitions replaced by a database update are seen. The
// result is null for the empty symbol or without a factory, and callers test for that.
const Goal* GoalKeeper::Definition(const Symbol& goal)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    return factory && IsValid(goal) ? factory->GetGoal(goal) : nullptr;
}

void GoalKeeper::SendGoalChanged()
{
    if (IGameLayer* layer = IGameLayer::GetCurrent())
        layer->SendEventToHUD(GoalChangedEvent());
}

std::wstring GoalKeeper::GoalReasonText(const Symbol& goal)
{
    return LastCharacters(Widen(goal.c_str()), kTelemetryIdLength);
}

// "Bonus" takes 5 characters and the id's tail 15, which keeps the total within the 20 of
// GoalReasonText. GOAL_TUTE_DOG_SHAKEHANDS becomes "Bonus_DOG_SHAKEHANDS".
std::wstring GoalKeeper::BonusReasonText(const Symbol& goal)
{
    return L"Bonus" + LastCharacters(GoalReasonText(goal), 15);
}

void GoalKeeper::LogGoalTelemetry(int32_t event, const Symbol& id) const
{
    wchar_t level[16];
    // The level is padded to at least three digits, so 7 is sent as "007". Sixteen characters hold
    // any 32-bit number with its sign and terminator.
    std::swprintf(level, 16, L"%03d", m_SaveGame ? m_SaveGame->GetMetascoreLevel() : 0);
    zorb::LogTelemetry(event, kTelemetryKeyId, GoalReasonText(id), kTelemetryKeyLevel, level);
}

// ---- the tick ----

void GoalKeeper::UpdateGoals(int elapsedMs)
{
    GoalList* lists = Lists();
    // A goal that completes as it starts, with a follow-up timer of 0, would
    // otherwise start and complete the next one without end.
    if (!lists || m_UpdateDepth >= kMaxUpdateDepth)
        return;
    // Must be matched by the decrement at the end. A return added between the two would leave the
    // depth raised, and after enough ticks the guard above would stop all updates.
    ++m_UpdateDepth;
    // Done before the goals are tested below, and once per request.
    if (m_WatcherRepairPending) {
        RepairMissingWatchers();
        m_WatcherRepairPending = false;
    }
    // Sends the start events of the active main goals to the help manager again, as AddActiveGoal
    // does when a goal begins, then rebuilds the prompt and tells the HUD. Parallel goals are not
    // part of this. The flag is cleared even without a help manager, so the refresh runs once per
    // request.
    if (m_RefreshPending) {
        if (IHelpManager* help = IHelpManager::GetCurrent()) {
            lists->GetMainGoalList().ForEach([help](const Symbol& goal) {
                const Goal* definition = Definition(goal);
                if (definition && IsValid(definition->m_HelpEventStart))
                    help->NotifyCompleteEvent(definition->m_HelpEventStart);
            });
        }
        ReloadGoalUseObjectPrompt();
        m_RefreshPending = false;
        SendGoalChanged();
    }
    // Runs before the list of goals to test is taken, so a goal that starts in this update can
    // also be won in it.
    UpdateNextGoalTimer(elapsedMs);

    // Completing a goal changes the slots, so the goals are taken first, and
    // each is asked again: an earlier completion may have changed its
    // condition. One that a completion has made won is completed by the
    // update that completion runs.
    const GoalIdList toTest = GetGoalsToTestForWin();
    for (const Symbol& goal : toTest) {
        if (!CheckWinCondition(goal))
            continue;
        // The scene's game carries out the completion. Without one the goal keeps its slot and is
        // tested again on the next update.
        if (ISceneGame* scene = SceneGameOf(PlacedScene()))
            scene->CompleteEvent(goal, nullptr);
    }
    UpdateGoalBribe();
    --m_UpdateDepth;
}

void GoalKeeper::UpdateNextGoalTimer(int elapsedMs)
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    const INotificationDirector* director = INotificationDirector::GetCurrent();
    // A goal's notice that waits to come on holds the timers as one on the
    // screen does: the queue takes a shown notice back while the game layer
    // changes mode (its layer leaves and returns), and holds a new one while
    // a context menu is open. Run meanwhile, a timer at 0 would start the
    // next goal, whose notice takes the waiting one over: the player would
    // never see the goal it announced.
    if (director && (director->IsDisplayingNotification() || director->HasNotificationOfType(NOTIFICATION_GOAL) ||
                     director->HasNotificationOfType(NOTIFICATION_GOAL_FINISHED))) {
        // The flag remembers whether the timer ran last time, so the log gets one line when it
        // stops and one when it resumes, not one per tick. The return below also holds the
        // parallel timer.
        if (m_NextGoalTimerRunning)
            log::info.GetStream() << "GoalKeeper: the next goal's timer waits while a notice shows\n";
        m_NextGoalTimerRunning = false;
        return;
    }
    SimpleGoalList& main = lists->GetMainGoalList();
    // The timer counts only while a main slot is free; with all slots taken it keeps its remaining
    // time.
    const bool runs = main.CanAddActiveGoal();
    if (runs && !m_NextGoalTimerRunning)
        log::info.GetStream() << "GoalKeeper: the next goal's timer runs, " << main.GetNextGoalTimer() << " ms left\n";
    m_NextGoalTimerRunning = runs;
    if (runs) {
        // With 5000 ms left and 16 elapsed, 4984 is stored. With 10 left, t is -6, 0 is stored and
        // a goal is sought. The timer is not restarted here, so if NewGoal finds nothing suitable
        // the 0 stays and the search is repeated on the next update.
        const int64_t t = int64_t(main.GetNextGoalTimer()) - elapsedMs;
        main.SetNextGoalTimer(SaturateToInt32(std::max<int64_t>(t, 0)));
        if (t <= 0)
            NewGoal(Symbol(), false);
    }
    // With nothing queued the parallel timer stands still, so a goal queued later waits out
    // whatever time was left.
    if (m_ParallelQueue.empty())
        return;
    SimpleGoalList& parallel = lists->GetParallelGoalList();
    if (parallel.CanAddActiveGoal()) {
        const int64_t t = int64_t(parallel.GetNextGoalTimer()) - elapsedMs;
        parallel.SetNextGoalTimer(SaturateToInt32(std::max<int64_t>(t, 0)));
        if (t <= 0)
            NewParallelGoal(Symbol(), false);
    }
}

// ---- offering goals ----

void GoalKeeper::NewGoal(const Symbol& goal, bool show)
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    Symbol chosen;
    // A named goal is checked for suitability only when m_CheckSuitability is set, whereas the
    // search below checks every candidate. It is marked as triggered with force, so a tutorial
    // goal leaves the waiting list too.
    if (IsValid(goal)) {
        if (m_CheckSuitability && !GoalSuitable(goal))
            return;
        GoalTriggered(goal, true);
        chosen = goal;
    } else {
        // The goals that wait when the search begins, each once, however
        // GoalTriggered reorders the list meanwhile.
        const GoalIdList waiting = m_MainWaitingList;
        for (const Symbol& candidate : waiting) {
            const bool suitable = GoalSuitable(candidate);
            // Candidates that are passed over move behind the others, so the next search begins
            // with goals not yet tried. With ordinary goals A, B and C waiting and only B
            // suitable, A moves to the back, B is chosen and moves too, and the list ends as C, A,
            // B.
            GoalTriggered(candidate, suitable);
            if (suitable) {
                chosen = candidate;
                break;
            }
        }
    }
    // Also the way out when no candidate was suitable: chosen is still empty and has no
    // definition, so no slot or trigger time changes.
    const Goal* definition = Definition(chosen);
    if (!definition)
        return;
    if (!definition->HasFlags(GoalFactory::Tutorial))
        m_SaveGame->GetGoals().SetGoalTriggerTime(Time::Get().NowUTC());
    // Cleared before the goal starts, so the person tied to an earlier goal does not carry over to
    // this one.
    m_SaveGame->GetGoals().SetGoalAssociatedZeb(Symbol());
    AddActiveGoal(chosen, show, lists->GetMainGoalList());
}

// Moves a goal on in the waiting list. A tutorial goal keeps its place unless forced, so the
// tutorial order holds until the goal really starts. Tutorial and once-only goals are taken out
// for good, others go to the back to come round again. A goal that is not waiting changes nothing,
// so starting one by name does not add it to the list.
void GoalKeeper::GoalTriggered(const Symbol& goal, bool force)
{
    const auto it = std::find(m_MainWaitingList.begin(), m_MainWaitingList.end(), goal);
    if (it == m_MainWaitingList.end())
        return;
    const Goal* definition = Definition(goal);
    const bool tutorial = definition && definition->HasFlags(GoalFactory::Tutorial);
    const bool onceOnly = definition && definition->HasFlags(GoalFactory::OnceOnly);
    if (tutorial && !force)
        return;
    m_MainWaitingList.erase(it);
    if (!tutorial && !onceOnly)
        m_MainWaitingList.push_back(goal);
}

// Starts the named goal or, when none is named, the front of the queue. Unlike main goals, queued
// ones are not tested for suitability and do not return to the queue once taken.
void GoalKeeper::NewParallelGoal(const Symbol& goal, bool show)
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    Symbol chosen = goal;
    if (!IsValid(chosen) && !m_ParallelQueue.empty())
        chosen = m_ParallelQueue.front();
    // Taken off before the definition is looked up, so an id the factory does not know cannot
    // block the goals behind it.
    if (IsValid(chosen) && !m_ParallelQueue.empty() && m_ParallelQueue.front() == chosen)
        m_ParallelQueue.erase(m_ParallelQueue.begin());
    if (IsValid(chosen) && Definition(chosen)) {
        AddActiveGoal(chosen, show, lists->GetParallelGoalList());
        // Sent in addition to the general start event that AddActiveGoal logs.
        LogGoalTelemetry(kTelemetryParallelGoalStarted, chosen);
        return;
    }
    TimedEventData::Get()->ShowCompleteEventCondition();
}

// ---- starting a goal ----

void GoalKeeper::AddActiveGoal(const Symbol& goal, bool show, SimpleGoalList& list)
{
    const Goal* definition = Definition(goal);
    if (!definition || !m_SaveGame)
        return;
    // Runs before the goal takes its slot, because it works out the state the slot stores. It also
    // adds the goal's watcher, so that is in place by the time the goal is active.
    const int state = NewGoalTriggers(goal);
    list.AddActiveGoal(goal, state);
    log::info.GetStream() << "GoalKeeper: goal " << goal.c_str() << " started with state " << state << "\n";
    // -1 means no timer on both sides: a goal without a limit gets no entry, and one that already
    // has an entry keeps it.
    if (definition->m_Timer != -1 && m_SaveGame->GetGoalList().GetGoalTimer(goal) == -1) {
        // Nothing reads the entry back but this check; the goal's own timer
        // is the value that says most.
        m_SaveGame->GetGoalList().SetGoalTimer(goal, definition->m_Timer);
    }
    if (INotificationDirector* director = INotificationDirector::GetCurrent())
        director->AddGoalStarted(*definition, state, show);
    IHelpManager* help = IHelpManager::GetCurrent();
    if (help && IsValid(definition->m_HelpEventStart))
        help->NotifyCompleteEvent(definition->m_HelpEventStart);
    LogGoalTelemetry(kTelemetryGoalStarted, goal);

    IPlacedObjectScene* scene = PlacedScene();
    if (definition->m_Extra.IsValid()) {
        const serialization::Object& extra = definition->m_Extra;
        // The keys are spelled "recieved" as the code reads them. Correcting the spelling here
        // alone would make each lookup fall back to its default and silently drop the dialog and
        // rewards.
        const Symbol dialog = extra.Get<Symbol>("goal_recieved_dialog", Symbol());
        const int money = extra.Get<int32_t>("goal_recieved_money", 0);
        const int lifestylePoints = extra.Get<int32_t>("goal_recieved_lp", 0);
        // Without a scene or a player the rewards are skipped and the goal still starts. Amounts
        // of 0 or less are ignored, so a goal cannot take money away here.
        ZebObject* player = scene ? scene->GetPlayerZebObject() : nullptr;
        if (money > 0 && player)
            player->AdjustZebcoins(money, std::wstring());
        if (lifestylePoints > 0 && player)
            player->AdjustLifestylePoints(lifestylePoints, std::wstring());
        if (IsValid(dialog) && help)
            help->TryShowTutorialDialog(dialog);
        const Symbol focus = extra.Get<Symbol>("townmap_focus", Symbol());
        // The camera moves only when the player is already looking at the town map, and stays put
        // if no object of the type is found.
        if (IsValid(focus) && scene && scene->IsInMainGame() && scene->IsTownMapView()) {
            if (MapObject* object = scene->FindRandomObjectByType(focus))
                scene->SetCameraLookAt(object);
        }
    }
    if (goal == Symbol(PARALLELGOAL_MULTISTOREY_SET2_1))
        m_SaveGame->GetRevenue().ForceRevenueSpawnOnFirstHouseFound(false);
    // A dynamic_cast of null gives null, so neither a missing scene nor a missing layer needs a
    // check of its own.
    if (auto* townMap = dynamic_cast<TownMapIconLayer*>(scene ? scene->GetTownMapIconLayer() : nullptr))
        townMap->SetCheckIntroLevel();
    // Comes after the slot is filled and the start announced, so the completion finds the goal
    // active. This covers goals whose condition was met before they were offered.
    if (IsNewGoalAlreadyCompleted(*definition))
        GoalCompleted(goal, scene ? scene->GetPlayerZebObject() : nullptr, true);
    CheckGoalUseObjectPrompt(*definition);
    // Requested last, so the save takes in the slot, the rewards and a completion from just above.
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

// Prepares the world for certain goals by id, adds the goal's watcher and returns the state to
// store with it. That state is 0 without a definition or a save.
int GoalKeeper::NewGoalTriggers(const Symbol& goal)
{
    const Goal* definition = Definition(goal);
    if (!definition || !m_SaveGame)
        return 0;
    IPlacedObjectScene* scene = PlacedScene();
    if (goal == Symbol(GOAL_TUTE_CHECKMAIL)) {
        m_SaveGame->GetRewards().ForceDailyReward();
    } else if (goal == Symbol(GOAL_TUTE_HAVE_BABY)) {
        // With an infant already in the game the goal is only marked here;
        // IsNewGoalAlreadyCompleted reads the mark once the goal is active, and AddActiveGoal then
        // completes it.
        if (m_SaveGame->GetZebCountByType(Symbol(OBJECT_INFANT)) >= 1)
            m_SaveGame->GetGoalList().MarkTuteGoalAlreadyComplete(goal);
    } else if (goal == Symbol(GOAL_TUTE_GROW_TODDLER)) {
        m_SaveGame->GetInventory().AdjustQuantity(Symbol(OBJECT_MEAL_BIRTHDAYCAKE), 1);
    } else if (goal == Symbol(GOAL_DOG_FINDTREASURE)) {
        MapObject* dog = scene ? scene->FindFirstObjectOfType(Symbol(OBJECT_ABSTRACT_DOG)) : nullptr;
        TimeValue frequency;
        // The dog's own timer is set to the dig frequency for its type. Without a dog, dig rewards
        // or a frequency for that type, the timer is left as it was.
        if (dog && DigReward::m_Instance && DigReward::m_Instance->GetFrequency(dog->GetObjectType(), frequency)) {
            if (auto* zeb = dynamic_cast<ZebObject*>(dog))
                zeb->m_RegularAutonomousActionTimer = frequency.Get(Denomination::kMilliseconds);
        }
    } else if (goal == Symbol(GOAL_TUTE_DOG_SHAKEHANDS)) {
        if (scene)
            scene->AddDogRandom();
    } else if (goal == Symbol(GOAL_MAKE_ACQUAINTANCE)) {
        ZebObject* player = scene ? scene->GetPlayerZebObject() : nullptr;
        const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
        // The count must be checked before index 0 is read, as a player who knows nobody has no
        // such entry. Later relationships are not looked at.
        if (record && record->GetRelationshipCount() >= 1 &&
            record->GetRelationshipAtIndex(0).GetRelationshipState() != Symbol(RELATIONSHIP_STRANGER)) {
            if (ISceneGame* game = SceneGameOf(scene))
                game->CompleteEvent(goal, nullptr);
            return 0;
        }
    }
    const Watcher& watcher = definition->m_Watcher;
    if (IsValid(watcher.m_GoalID) && IsValid(watcher.m_WatcherType)) {
        // Works on a copy because the definition is shared and must keep its own values. The count
        // starts from the setup value, so progress made before the goal began can be included.
        Watcher live = watcher;
        live.m_CurrentCount = GetWatcherSetupValue(watcher);
        m_SaveGame->GetGoalList().GetWatcherList().AddWatcher(live);
    }
    // A goal of type BetterObject stores a price to compare with, others the amount they ask for.
    // GetGoalPrice follows the same rule, so change both together.
    return definition->IsType(BetterObject) ? GetHigherPrice(definition->m_FocusObject) : definition->GetGoalAmount();
}

// Answers for goals that may be met before they start. The tutorial mark is asked first, as
// NewGoalTriggers may just have set it; the three special types are then tested by their own rule,
// and two parallel goals go by whether a tutorial is disabled. Everything else has to be won
// normally.
bool GoalKeeper::IsNewGoalAlreadyCompleted(const Goal& goal) const
{
    if (!m_SaveGame)
        return false;
    if (m_SaveGame->GetGoalList().IsTuteGoalAlreadyCompleted(goal.GetID()))
        return true;
    if (goal.IsType(BuildBuilding) || goal.IsType(ZebWithRelationships) || goal.IsType(CareerOrHobbyLevel))
        return IsGoalCompleteSpecialType(goal);
    if (goal.GetID() == Symbol(PARALLELGOAL_MULTISTOREY_SET2_5))
        return m_SaveGame->IsTutorialDisabled(Symbol(PARALLELGOAL_MULTISTOREY_SET2_5));
    // Goes by the tutorial of GOAL_ADD_FLOOR and not by its own id, unlike the goal just above.
    if (goal.GetID() == Symbol(PARALLELGOAL_MULTISTOREY_SET2_6))
        return m_SaveGame->IsTutorialDisabled(Symbol(GOAL_ADD_FLOOR));
    return false;
}

// Copies both orders back into the save's lists. Until this runs, goals moved or taken off since
// the keeper was built are known to the keeper alone; slots and timers are changed in the save's
// lists directly and need no copying.
void GoalKeeper::Save()
{
    GoalList* lists = Lists();
    if (!lists)
        return;
    lists->GetMainGoalList().SaveGoalOrderList(m_MainWaitingList);
    lists->GetParallelGoalList().SaveGoalOrderList(m_ParallelQueue);
}

// ---- queries ----

bool GoalKeeper::IsTriggered(const Symbol& goal) const
{
    // Means "not waiting in the main list", so it is also true for an id that was never there,
    // such as that of a parallel goal.
    return std::find(m_MainWaitingList.begin(), m_MainWaitingList.end(), goal) == m_MainWaitingList.end();
}

bool GoalKeeper::IsCompleted(const Symbol& goal) const
{
    // A goal that GoalTriggered sends to the back is waiting again at once, so it does not count
    // as completed even after it was won. Tutorial and once-only goals do, once they have left
    // both the list and their slot.
    return !HasGoal(goal) && IsTriggered(goal);
}

bool GoalKeeper::HasGoal(const Symbol& goal) const
{
    const GoalList* lists = Lists();
    // The empty symbol marks a free slot, so it is turned away before the lists are asked.
    return IsValid(goal) && lists && lists->HasGoal(goal);
}

Symbol GoalKeeper::GetMainGoal() const
{
    GoalList* lists = Lists();
    return lists ? lists->GetMainGoalList().GetActiveGoalAtSlot(0) : Symbol();
}

Symbol GoalKeeper::GetParallelGoal() const
{
    GoalList* lists = Lists();
    return lists ? lists->GetParallelGoalList().GetActiveGoalAtSlot(0) : Symbol();
}

Symbol GoalKeeper::GetFirstPendingParallelGoal() const
{
    // Looks without taking: this is the goal NewParallelGoal starts when none is named.
    return m_ParallelQueue.empty() ? Symbol() : m_ParallelQueue.front();
}

// Clears the goal from both lists, so the caller need not know which one holds it. The waiting
// orders are left alone, and no completion is run.
void GoalKeeper::RemoveGoal(const Symbol& goal)
{
    if (GoalList* lists = Lists()) {
        lists->GetMainGoalList().ClearActiveGoal(goal);
        lists->GetParallelGoalList().ClearActiveGoal(goal);
    }
}

bool GoalKeeper::IsParallelGoalButtonAvailable() const
{
    // Any one of three reasons is enough: a parallel goal is active, one is queued, or the timed
    // event wants the button shown.
    return IsValid(GetParallelGoal()) || !m_ParallelQueue.empty() ||
           TimedEventData::Get()->IsParallelGoalButtonVisible();
}

void GoalKeeper::ShowActiveGoal(const Symbol& goal)
{
    const Goal* definition = Definition(goal);
    const GoalList* lists = Lists();
    INotificationDirector* director = INotificationDirector::GetCurrent();
    if (!definition || !lists || !director)
        return;
    // Shows the state stored when the goal started or since updated, and does not work it out
    // again.
    director->AddGoalCheck(*definition, lists->GetStateForActiveGoal(goal));
}

int GoalKeeper::GetStartBuildingLPReward() const
{
    const Goal* main = Definition(GetMainGoal());
    // Only the goal in main slot 0 counts here and in the next query; parallel goals are not
    // asked. No main goal, or one without the key, gives 0.
    return main ? main->m_Extra.Get<int32_t>("started_build_lp", 0) : 0;
}

bool GoalKeeper::IsForceSpendLPGoalActive() const
{
    const Goal* main = Definition(GetMainGoal());
    return main && main->m_Extra.Get<bool>("force_lp_use", false);
}

int GoalKeeper::GetGoalPrice(const Goal& goal) const
{
    // A BetterObject price is asked for again on each call and not read from the state stored at
    // the start.
    return goal.IsType(BetterObject) ? GetHigherPrice(goal.m_FocusObject) : goal.GetGoalAmount();
}

} // namespace qf::app
