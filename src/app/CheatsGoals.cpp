// The goal and tutorial cheats: "Game/Cheats/Goals" lists every goal of the
// game data by localised name to start, queue or complete, "Game/Tutorials/"
// re-enables disabled tutorials, and single actions finish the tutorial or
// add experience.
#include "app/SceneGame.h"

#include "app/Application.h"
#include "app/Cheats.h"
#include "data/MetascoreData.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/live/GoalKeeper.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpManager.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/GoalFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace qf::app {
namespace {

using debug::DebugMenu;
using SceneHandle = std::weak_ptr<SceneGame* const>;

// Wraps a scene action as a plain callback for the menu. The menu entry can outlive the scene, so
// it keeps the weak handle and looks the scene up when it is picked; once the handle has expired
// the entry does nothing. The handle leads to a pointer to the scene, hence the double
// dereference.
std::function<void()> GoalsOnScene(const SceneHandle& handle, std::function<void(SceneGame&)> action)
{
    return [handle, action = std::move(action)] {
        if (const auto scene = handle.lock())
            action(**scene);
    };
}

void GoalsAction(const CString& path, std::function<void()> action)
{
    DebugMenu::Add(path.c_str(), std::move(action));
}

CString GoalsLocalizedName(const Goal& goal)
{
    return StringToCString(StringHelper::GetInstance().GetLocalizedString(goal.GetName()));
}

// The returned text ends in a slash because AddGoalCheats puts the goal's name straight after it.
// Both buy-object types share one folder, and a type without a case of its own lands in "Normal/".
const char* GoalsTypeFolder(const Goal& goal)
{
    switch (goal.m_GoalType) {
    case BuyObject:
    case BuyObjectStarRating:
        return "Buy Object/";
    case BetterObject:
        return "Buy Better Object/";
    case MaxMotive:
        return "Max Motive/";
    case GainSkill:
        return "Gain Skill Level/";
    case GrowSeed:
        return "Grow a plant/";
    case Bake:
        return "Bake/";
    case DoAction:
        return "Do Action/";
    default:
        return "Normal/";
    }
}

// Keeps the menu paths of these three goals apart even where their localised names are the same.
// The leading space belongs to the suffix, as it is joined directly to the name.
const char* GoalsStudySuffix(const Symbol& id)
{
    const std::string_view text(id.c_str());
    if (text == "GOAL_STUDY2")
        return " Biology";
    if (text == "GOAL_STUDY3")
        return " Physics";
    if (text == "GOAL_STUDY5")
        return " Chemistry";
    return "";
}

// Splits at "_": the part before the first, else the whole text.
std::string_view GoalsTakePart(std::string_view& rest)
{
    const size_t cut = rest.find('_');
    // Without an underscore the rest is left as it was, so a further call returns the same text
    // again. "A_B" gives "A" and then "B", and "B" once more after that.
    if (cut == std::string_view::npos)
        return rest;
    const std::string_view part = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    return part;
}

// Null when there is no canvas, when it has no save, or when its save is not a SaveGame; callers
// test for that.
std::shared_ptr<SaveGame> GoalsEngineSave()
{
    IAppEngine* canvas = IAppEngine::GetCanvas();
    return std::dynamic_pointer_cast<SaveGame>(canvas ? canvas->GetSaveGame() : nullptr);
}

} // namespace

// Orders by the text shown in the current language, so the order changes with the language. Both
// pointers are dereferenced, so the list being sorted must hold no null; AddGoalCheats leaves
// nulls out while collecting.
bool sort_by_goal_name(const Goal* first, const Goal* second)
{
    return GoalsLocalizedName(*first) < GoalsLocalizedName(*second);
}

void SceneGame::AddGoalCheats()
{
    DebugMenu::Remove("Game/Cheats/Goals/Add");
    const SceneHandle scene = m_CheatHandle;
    // Adds a second guard to GoalsOnScene: the keeper is asked for when the entry is picked, not
    // when it is registered. No entry therefore holds a keeper pointer that could go stale, and
    // without a keeper the action is skipped.
    const auto onKeeper = [scene](std::function<void(SceneGame&, GoalKeeper&)> action) {
        return GoalsOnScene(scene, [action = std::move(action)](SceneGame& game) {
            if (GoalKeeper* keeper = game.GetSceneGoalKeeper())
                action(game, *keeper);
        });
    };
    GoalsAction("Game/Cheats/Goals/Auto Complete", GoalsOnScene(scene, [](SceneGame& game) { game.AutocompleteGoal(); }));
    GoalsAction("Game/Cheats/Goals/Random",
           onKeeper([](SceneGame&, GoalKeeper& keeper) { keeper.NewGoal(Symbol(), true); }));
    // A switch needs two callbacks, one to read the value and one to write it. With the scene or
    // its keeper gone it reads as off, and writing changes nothing.
    DebugMenu::Add(
        "Game/Cheats/Goals/Check Suitability", std::function<bool()>([scene] {
            const auto game = scene.lock();
            const GoalKeeper* keeper = game ? (*game)->GetSceneGoalKeeper() : nullptr;
            return keeper && keeper->m_CheckSuitability;
        }),
        std::function<void(bool)>([scene](bool on) {
            const auto game = scene.lock();
            if (GoalKeeper* keeper = game ? (*game)->GetSceneGoalKeeper() : nullptr)
                keeper->m_CheckSuitability = on;
        }));
    GoalsAction("Game/Cheats/Goals/Auto Complete Parallel", onKeeper([](SceneGame& game, GoalKeeper& keeper) {
               game.CompleteEvent(keeper.GetParallelGoal(), nullptr);
           }));
    GoalsAction("Game/Cheats/Goals/Show Parallel",
           onKeeper([](SceneGame&, GoalKeeper& keeper) { keeper.ShowActiveGoal(keeper.GetParallelGoal()); }));
    GoalsAction("Game/Cheats/Goals/New Parallel",
           onKeeper([](SceneGame&, GoalKeeper& keeper) { keeper.NewParallelGoal(Symbol(), true); }));
    GoalsAction("Game/Cheats/Goals/Clear Parallel",
           onKeeper([](SceneGame&, GoalKeeper& keeper) { keeper.ClearParallelGoals(); }));
    GoalsAction("Game/Cheats/Goals/Autocomplete Parallel Queue",
           onKeeper([](SceneGame&, GoalKeeper& keeper) { AutocompleteParallelGoalQueue(keeper); }));

    const GoalFactory* factory = GoalFactory::GetInstance();
    // These raw pointers are borrowed from the factory's map and used only during this call. The
    // callbacks below capture the goal's id by value instead, so they do not depend on the goal
    // staying alive.
    std::vector<const Goal*> goals;
    if (factory)
        for (const auto& [id, goal] : factory->GetGoalMap())
            if (goal)
                goals.push_back(goal.get());
    std::sort(goals.begin(), goals.end(), sort_by_goal_name);
    for (const Goal* goal : goals) {
        if (goal->GetBucket() == Symbol(GoalFactory::kAchievementBucket))
            continue;
        const Symbol id = goal->GetID();
        CString name = GoalsLocalizedName(*goal) + GoalsStudySuffix(id);
        if (goal->GetBucket() == Symbol(GoalFactory::kParallelBucket)) {
            std::string_view rest(id.c_str());
            // The first call drops the id's leading part and the next two supply the folders. An
            // id GOAL_A_B_C_D gives the path "Parallel (A)/B/name (C_D)". A short id repeats its
            // last part: GOAL_X gives "Parallel (X)/X/name (X)". The views point into the text of
            // the id, which lives until the end of this loop turn.
            GoalsTakePart(rest);
            const std::string_view a = GoalsTakePart(rest);
            const std::string_view b = GoalsTakePart(rest);
            const CString path = Format(CString("Game/Cheats/Goals/Parallel ({0})/{1}/{2} ({3})"),
                                        CString(a.data(), a.size()), CString(b.data(), b.size()), name,
                                        CString(rest.data(), rest.size()));
            GoalsAction(path, onKeeper([id](SceneGame&, GoalKeeper& keeper) { keeper.NewParallelGoal(id, true); }));
            // The queue entry depends on the set alone, so goals of one set produce the same path
            // and the same action. A goal without a set, or with a set whose id is empty, goes
            // under "<No Set>" and queues with the empty symbol.
            const Symbol set = goal->GetGoalSet() ? goal->GetGoalSet()->GetID() : Symbol();
            GoalsAction(CString("Game/Cheats/Goals/Queue Parallel/") + (set == Symbol() ? "<No Set>" : set.c_str()),
                   onKeeper([set](SceneGame&, GoalKeeper& keeper) { keeper.QueueParallelGoals(set); }));
        } else if (goal->HasFlags(GoalFactory::Tutorial)) {
            GoalsAction(CString("Game/Cheats/Goals/Tutorial/") + name,
                   onKeeper([id](SceneGame&, GoalKeeper& keeper) { keeper.NewGoal(id, true); }));
        } else {
            GoalsAction(CString("Game/Cheats/Goals/") + GoalsTypeFolder(*goal) + name,
                   onKeeper([id](SceneGame&, GoalKeeper& keeper) { keeper.NewGoal(id, true); }));
        }
        // Tested apart from the chain above, because a goal in the parallel bucket may carry the
        // tutorial flag too. Such a goal is listed under its parallel path and here, but not under
        // "Tutorial/".
        if (goal->HasFlags(GoalFactory::Tutorial)) {
            // The name is extended after the goal's own entry has been registered, so the addition
            // appears only in the "Auto Complete Until" folder.
            if (std::string_view(id.c_str()) == "GOAL_TUTE_POOL_CALLAFRIEND")
                name += " Pool Tute";
            GoalsAction(CString("Game/Cheats/Goals/Auto Complete Until/") + name,
                   GoalsOnScene(scene, [id](SceneGame& game) { game.AutocompleteGoalsUntil(id); }));
        }
    }
    DebugMenu::Refresh();
}

// Finishes the main goal by passing its id to CompleteEvent as the event, the same route the "Auto
// Complete Parallel" entry takes for the parallel goal.
void SceneGame::AutocompleteGoal()
{
    if (GoalKeeper* keeper = GetSceneGoalKeeper())
        CompleteEvent(keeper->GetMainGoal(), nullptr);
}

// Completes the active parallel goal and asks the keeper for the next until none is active. With A
// active and B pending, A is completed and the next goal requested; if that makes B active, the
// second turn completes B, and with nothing pending no further goal is requested.
void AutocompleteParallelGoalQueue(GoalKeeper& keeper)
{
    // The loop below runs only while a goal is active, so a queue that is waiting with none active
    // has to be started first.
    if (keeper.GetParallelGoal() == Symbol() && keeper.GetFirstPendingParallelGoal() != Symbol())
        keeper.NewParallelGoal(Symbol(), false);
    while (keeper.GetParallelGoal() != Symbol()) {
        const Symbol current = keeper.GetParallelGoal();
        // Read before the completion, so the decision to request another goal rests on the queue
        // as it stood while this goal was active.
        const bool pending = keeper.GetFirstPendingParallelGoal() != Symbol();
        keeper.GoalCompleted(current, nullptr, false);
        if (pending)
            keeper.NewParallelGoal(Symbol(), false);
        // A goal that completing leaves in place would be met forever.
        if (keeper.GetParallelGoal() == current)
            break;
    }
}

// Brings goals, help, buildings, player and map to their state after the tutorial. Each part is
// tested by itself, so a missing keeper, save, player or layer skips its own steps and the rest
// still run.
void SceneGame::FinishTutorial()
{
    GoalKeeper* keeper = GetSceneGoalKeeper();
    const GoalFactory* factory = GoalFactory::GetInstance();
    if (keeper && factory) {
        for (const auto& [id, goal] : factory->GetGoalMap())
            if (goal && goal->HasFlags(GoalFactory::Tutorial))
                keeper->GoalTriggered(id, true);
        // The main goal is removed only if it is a tutorial goal; an ordinary goal the player
        // already has is kept.
        const Symbol main = keeper->GetMainGoal();
        const Goal* mainGoal = factory->GetGoal(main);
        if (main != Symbol() && mainGoal && mainGoal->HasFlags(GoalFactory::Tutorial))
            keeper->RemoveGoal(main);
    }
    if (Application* application = Application::Get())
        if (HelpManager* help = application->GetHelpManager())
            help->NotifyCompleteEventForZeb(nullptr, Symbol(EVENT_GAME_GUIDE_END));
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (save)
        save->GetBuildings().EndPersistantBuildModeLocks();
    ZebObject* player = GetPlayerZebObject();
    // The player's place on the map is set to the home stored in the same record.
    if (ZebRecord* record = player ? player->GetZebRecord() : nullptr)
        record->SetMapLocation(record->GetHome());
    if (save)
        save->EnableMetascore(true);
    if (player)
        player->SetMotivesEnabled(true);
    if (save)
        save->DisableTutorial(Symbol(TUTORIAL_TOWNVALUE));
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        if (TownMapIconLayer* icons = gameLayer->GetTownMapIconLayer()) {
            // The level is set before the refresh, so that the refresh works with the new value.
            icons->SetTownMapIconIntroLevel(8);
            icons->Refresh();
        }
    if (save)
        save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
}

// The level and the lifestyle points are set outright, while money and the third currency are
// adjusted by an amount, so running it again adds to those two once more. Without a save only
// FinishTutorial runs, and without metascore data just the level is left alone.
void SceneGame::DebugMaxOutAndSkipTutorial()
{
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame()) {
        const MetascoreData* metascore = MetascoreData::GetInstance();
        if (metascore)
            save->SetMetascoreLevel(int(metascore->GetMaxLevel()));
        save->SetLifestylePoints(10000);
        save->AdjustMoneyNoTelemetry(100000000);
        save->GetProgress().AdjustCurrency3NoTelemetry(1000000);
    }
    FinishTutorial();
}

void SceneGame::DebugAdjustPlayerXP(int amount)
{
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
        save->GetProgress().AdjustMetascoreXPNoTelemetry(amount);
}

// Rebuilds the folder from the save's present list of disabled tutorials. The prefix must end in a
// slash, since the entry names are joined directly to it.
void RefreshTutorialCheats(const char* prefix)
{
    // The copy has to come before the removal: the Refresh entry passes text held by its own
    // callback, and removing the folder may release that callback. The new callbacks also keep
    // copies of this string, not the caller's pointer.
    const CString folder(prefix);
    DebugMenu::Remove(folder.c_str());
    // Registered before the save is looked for, so the folder can still be refreshed later if
    // there is no save yet.
    DebugMenu::Add((folder + "Refresh").c_str(), std::function<void()>([folder] {
                       RefreshTutorialCheats(folder.c_str());
                   }));
    const std::shared_ptr<SaveGame> save = GoalsEngineSave();
    if (!save)
        return;
    for (const Symbol& tutorial : save->GetGoals().GetAllDisabledTutorials())
        DebugMenu::Add(Format(CString("{0}Undisable {1}"), folder, tutorial).c_str(),
                       std::function<void()>([folder, tutorial] {
                           UndisableTutorialThenRefresh(folder.c_str(), tutorial);
                       }));
}

void UndisableTutorialThenRefresh(const char* prefix, const Symbol& tutorial)
{
    if (const std::shared_ptr<SaveGame> save = GoalsEngineSave())
        save->EnableTutorial_DEBUG(tutorial);
    // Removes just the chosen entry and leaves the rest of the folder in place. The path must be
    // formatted exactly as RefreshTutorialCheats formats it, or the entry would not be found. It
    // is removed even when there was no save to change.
    DebugMenu::Remove(Format(CString("{0}Undisable {1}"), CString(prefix), tutorial).c_str());
}

} // namespace qf::app
