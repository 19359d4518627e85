// The cheats on the town and its lots: the house-template editor, jumps to
// a lot, the town-map mesh switches, and mass construction, demolition,
// move-ins and duplication over the town's NPC houses and businesses.
#include "app/SceneGame.h"

#include "app/Application.h"
#include "app/Cheats.h"
#include "data/HouseTemplateData.h"
#include "definitions/BuildableLotData.h"
#include "game/Random.h"
#include "maz/MAZEditor_Simplified.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/PortraitManager.h"
#include "world/live/TownMapBuildingBehaviour.h"
#include "world/live/ZebWorld.h"

#include <cstdio>
#include <vector>

namespace qf::app {
namespace {

using debug::DebugMenu;

// The object types of the town's buildings that the cheats leave alone.
constexpr uint32_t kHousesSpareFlag = 0x40;
// The lot of a template when the record names none.
constexpr int32_t kHousesDefaultLot = 18;

// An object whose type is missing or is not an ObjectType counts as having no flags, so the
// callers' test for the spare flag does not exclude it.
uint32_t HousesTypeFlags(const MapObject& object)
{
    const auto* type = dynamic_cast<const ObjectType*>(object.GetObjectType());
    return type ? type->GetFlags() : 0;
}

bool HousesIsNPCHouse(const MapObject& object)
{
    return object.IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)) && (HousesTypeFlags(object) & kHousesSpareFlag) == 0;
}

// Wider than HousesIsNPCHouse, as it also takes workplaces, businesses and social buildings, but
// it applies the same spare flag.
bool HousesIsTownBuilding(const MapObject& object)
{
    const bool building = object.IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)) ||
                          object.IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)) ||
                          object.IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)) ||
                          object.IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL));
    return building && (HousesTypeFlags(object) & kHousesSpareFlag) == 0;
}

// The spare flag is not looked at here, so AddAllBusinesses also works on commercial buildings
// that carry it.
bool HousesIsCommercial(const MapObject& object)
{
    return object.IsType(Symbol(OBJECT_ABSTRACT_BUSINESS)) || object.IsType(Symbol(OBJECT_ABSTRACT_WORKPLACE)) ||
           object.IsType(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL));
}

// The scene's objects that pass `keep`, in the scene's order, taken before
// any of them changes.
template <class Keep>
std::vector<MapObject*> HousesCollect(const SceneGame& scene, Keep keep)
{
    std::vector<MapObject*> found;
    scene.GetObjectList().FindFirst([&found, &keep](MapObject* object) {
        if (object && keep(*object))
            found.push_back(object);
        // Returning false tells the search that nothing matched, so it goes on through the whole
        // list and the matches are gathered on the side.
        return false;
    });
    return found;
}

// Finds the house by the building's type, not by the object itself. Gives the empty symbol when
// the scene has no world.
Symbol HousesHouseOf(const SceneGame& scene, const MapObject& building)
{
    const ZebWorld* world = scene.GetZebWorld();
    return world ? world->GetHouseForObject(building.GetType()) : Symbol();
}

// The label is used in the menu path, while CheatAddTownmapMesh casts the same number to
// Model::BuildingNode. The cases must therefore stay in step with that enumeration. An unknown
// number gives an empty label.
const char* HousesNodeLabel(int node)
{
    switch (node) {
    case 0:
        return "BuildNodeBuilding";
    case 1:
        return "BuildNodeEmpty";
    case 2:
        return "BuildNodeConstruction";
    default:
        return "";
    }
}

} // namespace

void SceneGame::AddHouseTemplateCheats()
{
    DebugMenu::Remove("Game/House templates/Add");
    const std::weak_ptr<SceneGame* const> scene = m_CheatHandle;
    if (const HouseTemplateData* templates = HouseTemplateData::GetInstance()) {
        vnstl::vector<Symbol> ids;
        // The two calls share one list, for lots of 18 by 18 and of 36 by 18; the last two
        // arguments are width and height, as in CheatBeginConstructionAllHouses.
        templates->GetHouseTemplateIDs(ids, true, 18, 18);
        templates->GetHouseTemplateIDs(ids, true, 36, 18);
        // The callback holds a copy of the id and the weak handle, so it needs neither this list
        // nor a living scene; with the scene gone it does nothing.
        for (const Symbol& id : ids)
            DebugMenu::Add((CString("Game/House templates/") + id.c_str()).c_str(), std::function<void()>([scene, id] {
                               if (const auto game = scene.lock())
                                   (*game)->ModifyHouseTemplate(id);
                           }));
    }
    DebugMenu::Add("Game/House templates/Add Template", std::function<void()>([scene] {
                       if (const auto game = scene.lock())
                           (*game)->AddHouseTemplate();
                   }));
    DebugMenu::Add("Game/House templates/Save out templates", std::function<void()>([scene] {
                       if (const auto game = scene.lock())
                           (*game)->SaveHouseTemplates();
                   }));
    DebugMenu::Refresh();
}

void SceneGame::AddHouseTemplate()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (!save || !templates)
        return;
    // The new id is numbered by the count of house records, so with 12 records it is HOUSE_12.
    const Symbol id(Format(CString("HOUSE_{0}"), save->GetHouseRecordCount()).c_str());
    templates->AddEmptyHouseTemplate(id);
    const std::weak_ptr<SceneGame* const> scene = m_CheatHandle;
    DebugMenu::Add((CString("Game/House templates/") + id.c_str()).c_str(), std::function<void()>([scene, id] {
                       if (const auto game = scene.lock())
                           (*game)->ModifyHouseTemplate(id);
                   }));
    DebugMenu::Refresh();
    // Comes last because it looks the template up by its id, which needs the empty template added
    // above, and because it leaves the scene, by which time the menu already has the new entry.
    ModifyHouseTemplate(id);
}

// Opens a template for editing as a house. Its objects are cloned into a house record under the
// template's own id, and the scene is then changed to that house, so the editing starts from a
// clone and not from the template's own objects.
void SceneGame::ModifyHouseTemplate(const Symbol& id)
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    if (!save || !templates)
        return;
    const int index = templates->GetHouseIndexByID(id);
    save->ModifyOrCreateHouseRecord(id, templates->CloneHouseObjectByIndex(index));
    // Set before the scene change is requested, so the flag is already in place when the next
    // scene starts.
    m_CheatSettings.m_SceneEdit = true;
    ChangeSceneWithFade(AppEngine::kSceneGame, -1, id);
}

// The same jump as in ModifyHouseTemplate, but no house record is made and the edit flag is left
// as it is.
void SceneGame::DebugGotoHouse(const Symbol& id)
{
    ChangeSceneWithFade(AppEngine::kSceneGame, -1, id);
}

void CheatAddTownmapMesh(SceneGame& scene, int node)
{
    if (!scene.IsMapMode())
        return;
    // Node 1 gives "Game/Townmap meshes/BuildNodeEmpty"; its "/Add" entry is removed and one entry
    // per building type takes its place.
    const CString base = Format(CString("Game/Townmap meshes/{0}"), CString(HousesNodeLabel(node)));
    DebugMenu::Remove((base + "/Add").c_str());
    const std::weak_ptr<SceneGame* const> handle = scene.GetCheatHandle();
    for (MapObject* building : HousesCollect(scene, HousesIsTownBuilding)) {
        const Symbol type = building->GetType();
        DebugMenu::Add((base + "/" + type.c_str()).c_str(), std::function<void()>([handle, type, node] {
                           // The building is looked up by type when the entry is picked, because a
                           // pointer kept from registration could be stale by then. If the scene,
                           // the building or its behaviour is missing, nothing happens.
                           const auto live = handle.lock();
                           MapObject* found = live ? (*live)->FindFirstObjectOfType(type) : nullptr;
                           if (auto* behaviour = found ? found->GetBehaviour<TownMapBuildingBehaviour>() : nullptr)
                               behaviour->SetMacromapMesh(Model::BuildingNode(node));
                       }));
    }
}

// Gives the finished NPC houses in the town the contents of the player's home. It needs map mode,
// a world and a record of the home; houses still unfinished are logged and skipped.
void SceneGame::DuplicatePlayerHouse()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!IsMapMode() || !save || !m_ZebWorld)
        return;
    const SaveGame::HouseRecordPointer home = save->GetHouseRecord(Symbol(HOUSE_PLAYER_HOME));
    if (!home)
        return;
    for (MapObject* building : HousesCollect(*this, HousesIsNPCHouse)) {
        const Symbol house = HousesHouseOf(*this, *building);
        if (!building->BuildingConstructionFinished()) {
            log::info.GetStream() << "Skipping " << house.c_str() << "\n";
            continue;
        }
        save->GetHouses().ReplaceHouseRecord(house, home->GetRecordObject(), CString());
        // The record is fetched after the replacement, so the town map is prepared from the new
        // contents and not from the record that was there before.
        m_ZebWorld->PrepareTownMapHouse(save->GetHouseRecord(house), building);
    }
}

// Takes each commercial building through up to two stages in one pass: construction is started if
// the building is not yet receiving updates, then completed if it is not finished.
void SceneGame::AddAllBusinesses()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!IsMapMode() || !save)
        return;
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    for (MapObject* building : HousesCollect(*this, HousesIsCommercial)) {
        const char* type = building->GetType().c_str();
        if (!building->BuildingShouldReceiveUpdates()) {
            log::info.GetStream() << "Create " << type << "\n";
            // The workplace and business counts are read again for each building, so a
            // construction started earlier in the loop is taken into account if it changes them.
            const BuildableLot* lot = lots ? lots->GetBuildableLot(building->GetObjectType(),
                                                                   save->GetBuildings().GetTownmapWorkplaceCount(),
                                                                   save->GetBuildings().GetTownmapBusinessCount())
                                           : nullptr;
            if (lot)
                building->StartConstruction(lot);
        }
        // A separate test and not an else branch: it finishes a building started just above as
        // well as one that was already under construction.
        if (!building->BuildingConstructionFinished()) {
            log::info.GetStream() << "Complete " << type << "\n";
            building->CompleteConstruction(true);
        }
    }
}

void SceneGame::CheatDemolishAllHouses()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!IsMapMode() || !save)
        return;
    for (MapObject* building : HousesCollect(*this, HousesIsNPCHouse)) {
        // The occupants are dealt with before the building is reset, while the house can still be
        // asked who lives there. One who is not in the scene cannot be passed to KillZeb and is
        // only logged.
        for (const Symbol& occupant : save->GetOccupantsOfHouse(HousesHouseOf(*this, *building))) {
            if (ZebObject* zeb = GetZeb(occupant))
                KillZeb(zeb);
            else
                log::info.GetStream() << "Cheats: demolish: " << occupant.c_str() << " is not in the scene\n";
        }
        building->ResetBuilding();
    }
    // The save holds this flag once for the town, not per house, so it is cleared after the loop,
    // when any site under construction has been reset too.
    save->GetBuildings().SetHouseConstructionInProgress(false);
}

void SceneGame::CheatFinishConstructionAllHouses()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!IsMapMode() || !save)
        return;
    // Buildings the save reports as unlocked are passed over, as in the construction and move-in
    // cheats, so the three steps of AddAllZebs leave out the same buildings.
    for (MapObject* building : HousesCollect(*this, HousesIsNPCHouse))
        if (!save->IsBuildingUnlocked(building->GetType()) && !building->BuildingConstructionFinished())
            building->CompleteConstruction(true);
}

// Puts one new person with a generated look and name into each empty NPC house. It does not check
// that the house is finished, which is why AddAllZebs completes the construction first.
void SceneGame::CheatMoveInNPCAllHouses()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    if (!IsMapMode() || !save)
        return;
    for (MapObject* building : HousesCollect(*this, HousesIsNPCHouse)) {
        if (save->IsBuildingUnlocked(building->GetType()) || !save->IsEmptyHouse(HousesHouseOf(*this, *building)))
            continue;
        const Symbol id = MoveInNPC(building, false, 0, 0);
        if (Application* application = Application::Get())
            application->MoveInNewNPC(id);
        if (ZebObject* zeb = GetZeb(id)) {
            if (ZebRecord* record = zeb->GetZebRecord()) {
                MAZEditor_Simplified editor(0);
                editor.SaveIntoZeb(*record);
                String first;
                String last;
                // The name is drawn for the sex held by the same editor that was just saved into
                // the record, so that name and appearance agree.
                ZebRecord::GetRandomName(editor.GetSex(), first, last);
                record->SetFirstName(first);
                record->SetLastName(last);
            }
            // The portraits are refreshed after the editor has written to the record, since
            // earlier they would show the person as they were before.
            if (PortraitManager* portraits = PortraitManager::GetInstance())
                portraits->RefreshZebPortraits(id);
        }
        // Outside the test for the person, so the building is activated even when the newcomer is
        // not found in the scene.
        if (auto* behaviour = building->GetBehaviour<TownMapBuildingBehaviour>())
            behaviour->ActivateBuilding();
    }
}

void SceneGame::CheatBeginConstructionAllHouses()
{
    const std::shared_ptr<SaveGame> save = GetSceneSaveGame();
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    if (!IsMapMode() || !save || !templates)
        return;
    for (MapObject* building : HousesCollect(*this, HousesIsNPCHouse)) {
        // Only the first condition concerns this building. Without lot data or current NPC
        // requirements each house is skipped, so nothing is started.
        if (save->IsBuildingUnlocked(building->GetType()) || !lots || !lots->GetCurrentNPCRequirements())
            continue;
        const Symbol house = HousesHouseOf(*this, *building);
        const SaveGame::HouseRecordPointer record = save->GetHouseRecord(house);
        // A house without a record is treated as an 18 by 18 lot, the first of the two sizes
        // listed in the template menu.
        const int32_t width = record ? record->GetLotWidth() : kHousesDefaultLot;
        const int32_t height = record ? record->GetLotHeight() : kHousesDefaultLot;
        vnstl::vector<Symbol> ids;
        templates->GetHouseTemplateIDs(ids, false, width, height);
        // Without a template of the lot's size there is nothing to build.
        if (ids.empty()) {
            log::info.GetStream() << "Cheats: no house template of " << width << " by " << height << " for "
                                  << house.c_str() << "\n";
            continue;
        }
        // Relies on GetInt leaving out its upper bound: with three ids it is called with 0 and 3,
        // and the highest usable index is 2. The check for an empty list above makes sure there is
        // something to choose from.
        const Symbol chosen = ids[size_t(Random::GetInt(0, int(ids.size())))];
        building->StartNPCHouseConstruction(chosen, templates->GetHouseIndexByID(chosen));
    }
}

// The order matters: houses are started, then finished, then filled. The three steps do nothing
// outside map mode, but the money and lifestyle points are added whenever there is a save.
void SceneGame::AddAllZebs()
{
    CheatBeginConstructionAllHouses();
    CheatFinishConstructionAllHouses();
    CheatMoveInNPCAllHouses();
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame()) {
        save->AdjustMoneyNoTelemetry(1000000);
        save->AdjustLifestylePointsNoTelemetry(500);
    }
}

void SceneGame::DebugAdjustTownValue(int amount)
{
    if (const std::shared_ptr<SaveGame> save = GetSceneSaveGame())
        save->GetBuildings().AdjustTownmapValue(amount);
}

} // namespace qf::app
