// The developer cheats on the player's person, its relationships and its
// career, and the people they add. Without a player's person they do
// nothing.
#include "app/SceneCheats.h"

#include "toolkit/GameUIEvents.h"
#include "savegame/GoalList.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/WatcherList.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "app/SceneGame.h"
#include "buildmode/live/BuildModeLayer.h"
#include "goals/Goal.h"
#include "goals/live/GoalKeeper.h"
#include "savegame/GoalFactory.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "world/live/MapObject.h"
#include "world/live/PortraitManager.h"
#include "world/live/ZebWorld.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// The player's person of the scene; null when the save's player has none.
ZebObject* CheatsPlayerZeb(const SceneGame& scene)
{
    // The cast gives null both for a missing player and for an object that is no ZebObject, so
    // callers need only one null test.
    return dynamic_cast<ZebObject*>(scene.GetPlayerZeb());
}

// Every motive of the game at `level` on the person.
void CheatsSetEveryMotive(ZebObject& zeb, float level)
{
    // Without a motive factory no level changes, so the 0 that CheatsMaximum returns in that case
    // never reaches a motive.
    if (const MotiveFactory* motives = MotiveFactory::GetInstance())
        for (const Motive* motive : motives->GetMotives())
            zeb.SetMotiveLevel(motive->GetID(), level);
}

float CheatsMaximum()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    return motives ? motives->m_Highest : 0.0f;
}

} // namespace

// The save is kept as a function and asked for anew by each cheat that needs it, so a cheat works
// on whatever save the scene shows at that moment. The scene is held by reference and must outlive
// this object.
SceneCheats::SceneCheats(SceneGame& scene, SaveGameOfScene saveGame) : m_Scene(scene), m_SaveGame(std::move(saveGame))
{
}

void SceneCheats::StartVomitAll()
{
    // The pointers are gathered before the first StartVomit, so a call that changes the registry's
    // active list cannot disturb the iteration over it.
    std::vector<ZebObject*> active;
    for (const auto& [id, zeb] : m_Scene.GetZebRegistry().GetActive())
        if (zeb)
            active.push_back(zeb);
    for (ZebObject* zeb : active)
        zeb->StartVomit();
}

void SceneCheats::CheatMotives(int percent)
{
    // The percentage scales the factory's highest level: with a highest level of 100, a percent of
    // 25 gives 100 * 25 * 0.01 = 25 for each motive.
    if (ZebObject* player = CheatsPlayerZeb(m_Scene))
        CheatsSetEveryMotive(*player, CheatsMaximum() * float(percent) * 0.01f);
}

namespace {

// Other's relationship towards the player's person: empty for the player's
// own id, without a player or without a record of other. Only `create`
// makes a relationship that does not exist yet.
ZebRelationship CheatsRelationshipToPlayer(const SceneGame& scene, const std::shared_ptr<SaveGame>& save,
                                           const Symbol& other, bool create)
{
    const ZebObject* player = CheatsPlayerZeb(scene);
    if (!player || !save || other == player->GetID())
        return ZebRelationship();
    // The direction matters: the relationship is taken from other's record under the player's id,
    // not from the player's record under other's id.
    const std::shared_ptr<ZebRecord> record = save->GetZebRecord(other);
    // GetRelationship may add an entry, so with `create` false the existence test must come first;
    // otherwise merely reading a level would change the save.
    if (!record || (!create && !record->HasRelationship(player->GetID())))
        return ZebRelationship();
    return record->GetRelationship(player->GetID());
}

} // namespace

void SceneCheats::SetRomance(const Symbol& other, float level)
{
    // Creating is allowed here, so a level can be set for a person who has no relationship to the
    // player yet. The result is still empty for the player's own id or an unknown one, hence the
    // IsValid test.
    ZebRelationship relationship = CheatsRelationshipToPlayer(m_Scene, m_SaveGame(), other, true);
    if (relationship.IsValid())
        relationship.SetRomanceLevel(level);
}

void SceneCheats::SetFriendship(const Symbol& other, float level)
{
    ZebRelationship relationship = CheatsRelationshipToPlayer(m_Scene, m_SaveGame(), other, true);
    if (relationship.IsValid())
        relationship.SetFriendshipLevel(level);
}

float SceneCheats::GetRomance(const Symbol& other) const
{
    // Reads without creating. A result of 0 therefore stands for no relationship as well as for a
    // level of 0.
    const ZebRelationship relationship = CheatsRelationshipToPlayer(m_Scene, m_SaveGame(), other, false);
    return relationship.IsValid() ? relationship.GetRomanceLevel() : 0.0f;
}

float SceneCheats::GetFriendship(const Symbol& other) const
{
    const ZebRelationship relationship = CheatsRelationshipToPlayer(m_Scene, m_SaveGame(), other, false);
    return relationship.IsValid() ? relationship.GetFriendshipLevel() : 0.0f;
}

void SceneCheats::ChangeRelationshipState(const Symbol& other, const Symbol& state)
{
    const ZebObject* player = CheatsPlayerZeb(m_Scene);
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    if (!player || !save || other == player->GetID())
        return;
    if (const std::shared_ptr<ZebRecord> record = save->GetZebRecord(other))
        record->ChangeRelationshipState(player->GetID(), state);
}

// Changes one direction only: what the others' records hold about the player. The player's own id
// may be in the list, since ChangeRelationshipState passes over it, and it also handles a missing
// player.
void SceneCheats::SetAllRelationships(const Symbol& state)
{
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    if (!save)
        return;
    for (const Symbol& id : save->GetControllableZebIds())
        ChangeRelationshipState(id, state);
}

void SceneCheats::CheatQuitJob()
{
    if (ZebObject* player = CheatsPlayerZeb(m_Scene))
        m_Scene.ShowQuitJob(player);
}

bool SceneCheats::CheatCareerPassNextLevelRequirements()
{
    const ZebObject* player = CheatsPlayerZeb(m_Scene);
    // False means either that there is no player or that the person's own call returned false.
    return player && player->CareerPassNextLevelRequirements();
}

void SceneCheats::CheatWorkDay()
{
    if (ZebObject* player = CheatsPlayerZeb(m_Scene))
        player->CareerDayWorked();
}

int SceneCheats::GetCareerLevel() const
{
    const ZebObject* player = CheatsPlayerZeb(m_Scene);
    const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
    return record ? record->GetCareerLevel() : 0;
}

// Only the level changes: the career and the start time option are read back from the record and
// passed on as they are.
void SceneCheats::SetCareerLevel(int level)
{
    ZebObject* player = CheatsPlayerZeb(m_Scene);
    const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
    if (record)
        player->SetCareer(record->GetCareerID(), level, record->GetOptionalStartTimeIndex());
}

void SceneCheats::SetCareer(const Symbol& career, int startTimeOption)
{
    // A newly set career starts at level 0, whatever level the person had before.
    if (ZebObject* player = CheatsPlayerZeb(m_Scene))
        player->SetCareer(career, 0, startTimeOption);
}

void SceneCheats::CheatGoToWork()
{
    if (ZebObject* player = CheatsPlayerZeb(m_Scene))
        m_Scene.GotoWork(player);
}

// The order of steps counts: the record comes first, then its name and live object, then the goal
// counts, and only then the spawn, which needs the live object. Portraits, interface and cots
// follow once the child exists.
void SceneCheats::CreateChildZebCheat(const Symbol& age, bool female, const Symbol& otherParent)
{
    const ZebObject* player = CheatsPlayerZeb(m_Scene);
    const ZebRecord* playerRecord = player ? player->GetZebRecord() : nullptr;
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    if (!playerRecord || !save)
        return;
    const Symbol id = save->MakeNewZebID("CHILD_{0}");
    const Symbol home = playerRecord->GetHome();
    const Symbol sex = female ? MAZDescription::SexFemale : MAZDescription::SexMale;
    const std::shared_ptr<ZebRecord> child =
        save->CreateChildZebRecord(id, age, player->GetID(), otherParent, home, false, sex);
    if (!child)
        return;
    // GetRandomName fills both names, but only the first is stored; the last name stays as
    // CreateChildZebRecord left it.
    String first;
    String last;
    ZebRecord::GetRandomName(sex, first, last);
    child->SetFirstName(first);
    // Every living person of the save has its live object; the child too,
    // or it could not be placed.
    m_Scene.InitZeb(child);

    // One count per type of the child's chain, up to the abstract person.
    if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
        WatcherList& watchers = save->GetGoalList().GetWatcherList();
        // Walks up the super types, so goals that count a broader type see the child too. A type
        // two steps below the abstract person registers two changes: its own and its parent's. A
        // chain that never meets the abstract person ends at null.
        for (const ObjectType* type = factory->GetObjectType(child->GetObjectType());
             type && type->GetID() != Symbol(OBJECT_ABSTRACT_ZEB); type = type->GetSuperType())
            watchers.RegisterConditionalChange(Symbol(WATCHERTYPE_ZEBSOFTYPE), type->GetID(), 1);
    }

    const ZebWorld* world = m_Scene.GetZebWorld();
    const Symbol houseShown = world ? world->GetHouseID() : Symbol();
    // A child who is no infant is spawned whatever house is shown. An infant living in house A
    // stays unplaced while house B is shown.
    if (!child->IsInfant() || home == houseShown)
        m_Scene.SpawnZeb(id);
    if (PortraitManager* portraits = PortraitManager::GetInstance())
        portraits->RefreshZebPortraits(id);
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->SendEventToGameLayers(RefreshEvent(0));
    std::vector<MapObject*> cots;
    m_Scene.FindObjectsByType(Symbol(OBJECT_ABSTRACT_COT), cots);
    for (MapObject* cot : cots)
        cot->SetupCot();
}

void SceneCheats::AddAlien()
{
    const Symbol alien(OBJECT_AUTONOMOUS_ALIEN);
    // The same symbol serves as both of the first two arguments. A null actor means nobody was
    // added, so there is nothing to spawn.
    if (ZebObject* actor = m_Scene.AddHobbyMinigameZeb(alien, alien, "ALIEN_{0}"))
        m_Scene.SpawnZeb(actor->GetID());
}

void SceneCheats::AutocompleteGoalsUntil(const Symbol& target)
{
    if (GoalKeeper* keeper = m_Scene.GetSceneGoalKeeper()) {
        const Symbol main = keeper->GetMainGoal();
        if (main != Symbol())
            m_Scene.CompleteEvent(main, nullptr);
        keeper->NewGoal(Symbol(), false);
        const GoalFactory* goals = GoalFactory::GetInstance();
        for (;;) {
            const Symbol current = keeper->GetMainGoal();
            const Goal* goal = goals ? goals->GetGoal(current) : nullptr;
            // The null test must come first, as HasFlags needs a goal; it also ends the loop when
            // there is no goal factory. With tutorial goals A, B and C in a row and C as target, a
            // loop that starts at A completes A and B and stops at C. A target that never turns up
            // does no harm to the ending: the first goal without the tutorial flag stops the loop.
            if (goal == nullptr || !goal->HasFlags(GoalFactory::Tutorial) || current == target)
                break;
            keeper->GoalCompleted(current, nullptr, false);
            keeper->NewGoal(Symbol(), false);
            // A goal that completing does not replace would be met again
            // and again: the chain ends there.
            if (keeper->GetMainGoal() == current)
                break;
        }
    }
    // Stands outside the goal keeper's block, so the build mode locks end even when the scene has
    // no keeper.
    if (const std::shared_ptr<SaveGame> save = m_SaveGame()) {
        save->GetBuildings().SerializeBuildModeLock(Symbol());
        save->GetBuildings().EndPersistantBuildModeLocks();
    }
    // A static flag, set even without a keeper or a save, and not reset by these cheats.
    BuildModeLayer::s_UsedAutoCompleteUntil = true;
}

} // namespace qf::app
