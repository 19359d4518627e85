// The free operations of the game's developer cheats: the time-offset
// cheats, the per-person and autonomy submenus, the goal and tutorial
// submenus, the unlock, collection and hobby submenus, the town-map mesh
// switches and the model inspector. Each registers its entries through the
// developer menu, which keeps nothing unless the developer switch is on.
#pragma once

#include "people/live/AutonomyData.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace m3g {
class Node;
}

namespace qf::app {

class GoalKeeper;
class SaveGame;
class SceneGame;
class Goal;

// ---- time offsets: the save's pending increment, applied at the next load ----
CString FormatServerTimeOffsetLabel(int offset, int increment);
void CheatRefreshServerTimeOffset(std::shared_ptr<SaveGame> saveGame);
void CheatAdjustServerTimeOffsetIncrement(std::shared_ptr<SaveGame> saveGame, int minutes);
void CheatResetServerTimeOffset(std::shared_ptr<SaveGame> saveGame);
void CheatResetTimeOffsetIncrement(std::shared_ptr<SaveGame> saveGame);
void AdvanceToDate(std::shared_ptr<SaveGame> saveGame, int year, int month, int day, int hour, int minute,
                   int second);

// ---- people ----
void KillAllZebs();
void ChangeZebAge(SceneGame& scene, const Symbol& id, const Symbol& age);
void AddAutonomyCheat(CString path, SceneGame& scene, Symbol objectType, CString label, CString key);
void AddAutonomyCheatMenu(CString path, SceneGame& scene, Symbol objectType, CString label, CString key);
void DoAutonomyCheat(SceneGame& scene, AutonomyData::ActionGroup group, Symbol objectType);

// ---- goals and tutorials ----
bool sort_by_goal_name(const Goal* first, const Goal* second);
void AutocompleteParallelGoalQueue(GoalKeeper& keeper);
void RefreshTutorialCheats(const char* prefix);
void UndisableTutorialThenRefresh(const char* prefix, const Symbol& tutorial);

// ---- unlocks, collections, hobbies ----
void AddCheatFish();
void AddCollectionItemsToFind();
void AddShowHobbyLevelUp(SceneGame& scene);
void ShowHobbyLevelUp(SceneGame& scene, const Symbol& hobby, int level);

// ---- town ----
void CheatAddTownmapMesh(SceneGame& scene, int node);

// ---- single debug actions ----
void ReloadObjects();
void SimulateCrash();
void DebugVoid();

// ---- the model inspector ----
void AddDebugM3GCheats(SceneGame& scene, const Symbol& id, const CString& prefix);
void AddDebugM3GNode(::m3g::Node* node, const CString& path);
CString DebugM3GGetTranslation(::m3g::Node* node);
CString DebugM3GGetScale(::m3g::Node* node);
CString DebugM3GGetOrientation(::m3g::Node* node);

} // namespace qf::app
