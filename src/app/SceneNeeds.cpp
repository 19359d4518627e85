// The game scene's needs: refilling one person or everybody, the sea-sickness
// a shake of the device brings on, and the developer cheats that act on the
// player's person, its relationships and career.
#include "app/SceneGame.h"

#include "toolkit/GameUIEvents.h"
#include "savegame/GoalList.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/WatcherList.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "app/AppEngine.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "world/live/MapObject.h"
#include "world/live/PortraitManager.h"
#include "worldgrid/ZebWorld.h"

#include <memory>
#include <vector>

namespace qf::app {
namespace {

// The player's person of the scene; null when the save's player has none.
ZebObject* NeedsPlayerZeb(const SceneGame& scene)
{
    return dynamic_cast<ZebObject*>(scene.GetPlayerZeb());
}

// Every motive of the game at `level` on the person.
void NeedsSetEveryMotive(ZebObject& zeb, float level)
{
    if (const MotiveFactory* motives = MotiveFactory::GetInstance())
        for (const Motive* motive : motives->GetMotives())
            zeb.SetMotiveLevel(motive->GetID(), level);
}

float NeedsMaximum()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    return motives ? motives->m_Highest : 0.0f;
}

} // namespace

// ---- needs -----------------------------------------------------------------------

void SceneGame::MaxMotives(ZebObject* zeb)
{
    if (zeb)
        NeedsSetEveryMotive(*zeb, NeedsMaximum());
}

void SceneGame::MaxMotivesForAll()
{
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    for (const auto& [id, zeb] : m_Zebs.GetZebs()) {
        ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
        if (!record)
            continue;
        if (motives) {
            for (const Motive* motive : motives->GetMotives())
                if (record->GetMotiveKeeper().HasMotive(motive->GetID()))
                    zeb->SetMotiveLevel(motive->GetID(), motives->m_Highest);
        }
        record->SetInspireOnLoadFlag(true);
    }
    if (AppEngine* engine = GetEngine())
        engine->SaveWhenSafe();
}

void SceneGame::StartSeaSicknessAll()
{
    // The timer still holds what the previous shake left of it.
    const bool vomit = m_SeaSicknessTimer <= kSeaSickVomitTimerMs;
    std::vector<ZebObject*> active;
    for (const auto& [id, zeb] : m_Zebs.GetActive())
        if (zeb)
            active.push_back(zeb);
    for (ZebObject* zeb : active) {
        if (zeb->GetCurrentState() == Symbol(ZEB_STATE_SEASICK)) {
            if (vomit)
                zeb->StartVomit();
        } else {
            zeb->StartSeaSickness();
        }
    }
}

// ---- developer cheats ------------------------------------------------------------

void SceneGame::StartVomitAll()
{
    std::vector<ZebObject*> active;
    for (const auto& [id, zeb] : m_Zebs.GetActive())
        if (zeb)
            active.push_back(zeb);
    for (ZebObject* zeb : active)
        zeb->StartVomit();
}

void SceneGame::CheatMotives(int percent)
{
    if (ZebObject* player = NeedsPlayerZeb(*this))
        NeedsSetEveryMotive(*player, NeedsMaximum() * float(percent) * 0.01f);
}

namespace {

// Other's relationship towards the player's person: empty for the player's
// own id, without a player or without a record of other. Only `create`
// makes a relationship that does not exist yet.
ZebRelationship NeedsRelationshipToPlayer(const SceneGame& scene, const std::shared_ptr<SaveGame>& save,
                                          const Symbol& other, bool create)
{
    const ZebObject* player = NeedsPlayerZeb(scene);
    if (!player || !save || other == player->GetID())
        return ZebRelationship();
    const std::shared_ptr<ZebRecord> record = save->GetZebRecord(other);
    if (!record || (!create && !record->HasRelationship(player->GetID())))
        return ZebRelationship();
    return record->GetRelationship(player->GetID());
}

} // namespace

void SceneGame::SetRomance(const Symbol& other, float level)
{
    ZebRelationship relationship = NeedsRelationshipToPlayer(*this, GetSceneSaveGame(), other, true);
    if (relationship.IsValid())
        relationship.SetRomanceLevel(level);
}

void SceneGame::SetFriendship(const Symbol& other, float level)
{
    ZebRelationship relationship = NeedsRelationshipToPlayer(*this, GetSceneSaveGame(), other, true);
    if (relationship.IsValid())
        relationship.SetFriendshipLevel(level);
}

float SceneGame::GetRomance(const Symbol& other) const
{
    const ZebRelationship relationship = NeedsRelationshipToPlayer(*this, GetSceneSaveGame(), other, false);
    return relationship.IsValid() ? relationship.GetRomanceLevel() : 0.0f;
}

float SceneGame::GetFriendship(const Symbol& other) const
{
    const ZebRelationship relationship = NeedsRelationshipToPlayer(*this, GetSceneSaveGame(), other, false);
    return relationship.IsValid() ? relationship.GetFriendshipLevel() : 0.0f;
}

void SceneGame::ChangeRelationshipState(const Symbol& other, const Symbol& state)
{
    const ZebObject* player = NeedsPlayerZeb(*this);
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!player || !save || other == player->GetID())
        return;
    if (const std::shared_ptr<ZebRecord> record = save->GetZebRecord(other))
        record->ChangeRelationshipState(player->GetID(), state);
}

void SceneGame::SetAllRelationships(const Symbol& state)
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!save)
        return;
    for (const Symbol& id : save->GetControllableZebIds())
        ChangeRelationshipState(id, state);
}

void SceneGame::CheatQuitJob()
{
    if (ZebObject* player = NeedsPlayerZeb(*this))
        ShowQuitJob(player);
}

bool SceneGame::CheatCareerPassNextLevelRequirements()
{
    const ZebObject* player = NeedsPlayerZeb(*this);
    return player && player->CareerPassNextLevelRequirements();
}

void SceneGame::CheatWorkDay()
{
    if (ZebObject* player = NeedsPlayerZeb(*this))
        player->CareerDayWorked();
}

int SceneGame::GetCareerLevel() const
{
    const ZebObject* player = NeedsPlayerZeb(*this);
    const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
    return record ? record->GetCareerLevel() : 0;
}

void SceneGame::SetCareerLevel(int level)
{
    ZebObject* player = NeedsPlayerZeb(*this);
    const ZebRecord* record = player ? player->GetZebRecord() : nullptr;
    if (record)
        player->SetCareer(record->GetCareerID(), level, record->GetOptionalStartTimeIndex());
}

void SceneGame::SetCareer(const Symbol& career, int startTimeOption)
{
    if (ZebObject* player = NeedsPlayerZeb(*this))
        player->SetCareer(career, 0, startTimeOption);
}

void SceneGame::CheatGoToWork()
{
    if (ZebObject* player = NeedsPlayerZeb(*this))
        GotoWork(player);
}

void SceneGame::CreateChildZebCheat(const Symbol& age, bool female, const Symbol& otherParent)
{
    const ZebObject* player = NeedsPlayerZeb(*this);
    const ZebRecord* playerRecord = player ? player->GetZebRecord() : nullptr;
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!playerRecord || !save)
        return;
    const Symbol id = save->MakeNewZebID("CHILD_{0}");
    const Symbol home = playerRecord->GetHome();
    const Symbol sex = female ? MAZDescription::SexFemale : MAZDescription::SexMale;
    const std::shared_ptr<ZebRecord> child =
        save->CreateChildZebRecord(id, age, player->GetID(), otherParent, home, false, sex);
    if (!child)
        return;
    String first;
    String last;
    ZebRecord::GetRandomName(sex, first, last);
    child->SetFirstName(first);
    // Every living person of the save has its live object; the child too,
    // or it could not be placed.
    InitZeb(child);

    // One count per type of the child's chain, up to the abstract person.
    if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
        WatcherList& watchers = save->GetGoalList().GetWatcherList();
        for (const ObjectType* type = factory->GetObjectType(child->GetObjectType());
             type && type->GetID() != Symbol(OBJECT_ABSTRACT_ZEB); type = type->GetSuperType())
            watchers.RegisterConditionalChange(Symbol(WATCHERTYPE_ZEBSOFTYPE), type->GetID(), 1);
    }

    const Symbol houseShown = m_ZebWorld ? m_ZebWorld->GetHouseID() : Symbol();
    if (!child->IsInfant() || home == houseShown)
        SpawnZeb(id);
    if (PortraitManager* portraits = PortraitManager::GetInstance())
        portraits->RefreshZebPortraits(id);
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->SendEventToGameLayers(RefreshEvent(0));
    std::vector<MapObject*> cots;
    FindObjectsByType(Symbol(OBJECT_ABSTRACT_COT), cots);
    for (MapObject* cot : cots)
        cot->SetupCot();
}

void SceneGame::AddAlien()
{
    const Symbol alien(OBJECT_AUTONOMOUS_ALIEN);
    if (ZebObject* actor = AddHobbyMinigameZeb(alien, alien, "ALIEN_{0}"))
        SpawnZeb(actor->GetID());
}

} // namespace qf::app
