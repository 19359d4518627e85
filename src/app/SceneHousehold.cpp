// How households grow from the scene: an adult moving into a house, a baby
// made in a cot, pets bought in the pet shop and the free dog of a goal.
#include "app/SceneHousehold.h"

#include "app/SceneGame.h"

#include "savegame/GoalList.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "data/Triggers.h"
#include "game/Random.h"
#include "goals/live/GoalKeeper.h"
#include "maz/MAZEditor_Simplified.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "qf/RefCounted.h"
#include "symbols/SymbolConstants.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The game mode the UI shows while a new person is made.
constexpr uint32_t kHouseholdGameMode = 0;
// The appearance editor's settings for a new adult's default looks.
constexpr int kHouseholdEditorSettings = 0;
// The levels a baby of the baby tutorial starts with.
constexpr float kHouseholdTutorialHygiene = 0.0f;
constexpr float kHouseholdTutorialOtherNeeds = 0.5f;

// Hides the HUD parts the editor covers and switches the game UI to the
// mode a new person is made in; false without a game layer.
bool HouseholdPrepareEditor(std::function<void()> completion)
{
    GameLayer* layer = GameLayer::GetInstance();
    if (layer == nullptr)
        return false;
    if (HUDLayer* hud = layer->GetHUDLayer())
        hud->Hide(SceneGame::kHUDHiddenForEditor);
    // The game layer drops the callback of a switch to the mode it already
    // rests in: the new person is made at once then.
    const bool reached = layer->GetGameMode() == kHouseholdGameMode &&
                         layer->GetTargetGameMode() == kHouseholdGameMode && !layer->IsTransitioning();
    layer->GoToGameMode(kHouseholdGameMode, reached ? std::function<void()>() : completion);
    if (reached && completion)
        completion();
    return true;
}

// A new record is in LIMBO until its caller places it: the new member is
// where it lives, so that its house shows it now and on every later visit.
void HouseholdSettleAtHome(ZebRecord& record, const Symbol& home)
{
    record.SetHome(home);
    record.SetMapLocation(home);
}

} // namespace

SceneHousehold::SceneHousehold(SceneGame& scene, SaveGameOfScene saveGame, HouseForObject houseForObject,
                               EngineOfScene engine)
    : m_Scene(scene),
      m_SaveGame(std::move(saveGame)),
      m_HouseForObject(std::move(houseForObject)),
      m_Engine(std::move(engine))
{
}

void SceneHousehold::CreateNewZeb(MapObject* house, int zebcoins, int lifestylePoints)
{
    if (house == nullptr
        || !(house->IsType(Symbol(OBJECT_ABSTRACT_NPC_HOUSE)) || house->IsType(Symbol(OBJECT_MM_PLAYER_HOME))))
        return;
    // The building is held until the switch completes: the town map may drop
    // it meanwhile.
    qf::Ref<MapObject> held(house);
    HouseholdPrepareEditor([this, held, zebcoins, lifestylePoints]() {
        MoveInNPC(held.get(), true, zebcoins, lifestylePoints);
    });
}

Symbol SceneHousehold::MoveInNPC(MapObject* house, bool withEditor, int zebcoins, int lifestylePoints)
{
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    const Symbol houseId = m_HouseForObject(house);
    // A person without a house would become the player's person nowhere.
    if (!save || houseId == Symbol())
        return Symbol();

    const Symbol id = save->MakeNewZebID("ADULT_{0}");
    const std::shared_ptr<ZebRecord> record = save->CreateZebRecord(id, Symbol(OBJECT_ADULT_ZEB));
    if (!record)
        return Symbol();
    // A random new adult of either sex: the editor over an empty record
    // would make every neighbour a man.
    MAZEditor_Simplified(kHouseholdEditorSettings).SaveIntoZeb(*record);
    save->SetNPCMoveInHouse(houseId);
    save->SetPlayerZeb(id);
    HouseholdSettleAtHome(*record, houseId);
    if (const SaveGame::HouseRecordPointer houseRecord = save->GetHouseRecord(houseId))
        houseRecord->SetSurname(String());
    ZebObject* zeb = m_Scene.InitZeb(record);
    Triggers& triggers = Triggers::Get();
    triggers.Remove(Symbol(EVENT_HOUSE_BUILT));
    triggers.Remove(Symbol(EVENT_BUILDING_BUILT));

    if (withEditor && zeb != nullptr) {
        AppEngine* engine = m_Engine();
        zeb->NewAppearance(
            [engine]() {
                if (engine == nullptr)
                    return;
                if (const auto current = std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()))
                    current->SetNPCMoveInHouse(Symbol());
            },
            SceneGame::kRandomiseNewAdult, zebcoins, lifestylePoints);
    }
    return id;
}

void SceneHousehold::CreateChildZeb(MapObject* cot)
{
    if (cot == nullptr || !cot->IsType(Symbol(OBJECT_ABSTRACT_COT)))
        return;
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    ZebWorld* world = m_Scene.GetZebWorld();
    if (!save || !world)
        return;
    const Symbol houseId = world->GetHouseID();
    if (save->GetAdultCountAtHouse(houseId) == 0) {
        MessageBox::CreateMessage(Symbol(STRING_ADD_BABY_TITLE), Symbol(STRING_BABY_NO_ADULT_PRESENT),
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return;
    }
    Symbol parent1;
    Symbol parent2;
    save->FindParentsForNewChild(houseId, parent1, parent2);
    const Symbol id = save->MakeNewZebID("CHILD_{0}");
    const std::shared_ptr<ZebRecord> record =
        save->CreateChildZebRecord(id, MAZDescription::AgeInfant, parent1, parent2, houseId, false, Symbol());
    if (!record)
        return;
    ObjectRecord place(record->GetObjectRecordObject());
    place.SetPosition(WorldToTile(cot->GetBenchtopPosition(0)));
    place.SetFacingDir(cot->GetFacing());
    record->SetParents(parent1, parent2);
    HouseholdSettleAtHome(*record, houseId);
    ZebObject* zeb = m_Scene.InitZeb(record);

    GoalKeeper* goals = m_Scene.GetSceneGoalKeeper();
    if (goals && goals->HasGoal(Symbol(GOAL_TUTE_HAVE_BABY))) {
        record->SetMotiveLevel(Symbol(MOTIVE_HYGIENE), kHouseholdTutorialHygiene);
        for (const Symbol motive : { Symbol(MOTIVE_BLADDER), Symbol(MOTIVE_HUNGER), Symbol(MOTIVE_ENERGY),
                                     Symbol(MOTIVE_FUN), Symbol(MOTIVE_SOCIAL) })
            record->SetMotiveLevel(motive, kHouseholdTutorialOtherNeeds);
    }
    if (AppEngine* engine = m_Engine())
        engine->SaveWhenSafe();
    HouseholdPrepareEditor({});
    if (zeb != nullptr)
        zeb->NewAppearance({}, SceneGame::kRandomiseNewBaby, 0, 0);
}

ZebObject* SceneHousehold::AddCat(Symbol home, const Symbol& catType)
{
    return AddPet(std::move(home), Symbol(OBJECT_ADULT_ZEB), catType, Symbol(OBJECT_ABSTRACT_CAT), "CAT_{0}");
}

ZebObject* SceneHousehold::AddDog(Symbol home, const Symbol& dogType)
{
    return AddPet(std::move(home), dogType, dogType, Symbol(OBJECT_ABSTRACT_DOG), "DOG_{0}");
}

ZebObject* SceneHousehold::AddPet(Symbol home, const Symbol& recordType, const Symbol& petType, const Symbol& kind,
                                  const char* idPattern)
{
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    if (!save)
        return nullptr;
    if (home == Symbol()) {
        if (const std::shared_ptr<ZebRecord> player = m_Scene.GetPlayerZebRecord())
            home = player->GetHome();
    }
    const MAZDescription description = m_Scene.GetMAZDescriptionFromType(petType);
    const Symbol id = save->MakeNewZebID(idPattern);
    const std::shared_ptr<ZebRecord> record = save->CreateZebRecord(id, recordType);
    if (!record)
        return nullptr;
    if (recordType != petType)
        record->SetObjectType(petType);
    record->SetMAZDescription(description, MAZDescription::Default);
    HouseholdSettleAtHome(*record, home);
    ZebObject* zeb = m_Scene.InitZeb(record);

    const Symbol watched(WATCHERTYPE_ZEBSOFTYPE);
    m_Scene.WatchedConditionalEvent(watched, petType);
    m_Scene.WatchedConditionalEvent(watched, kind);
    m_Scene.WatchedConditionalEvent(watched, Symbol(OBJECT_ABSTRACT_PET));

    ZebWorld* world = m_Scene.GetZebWorld();
    if (zeb != nullptr && world && world->GetHouseID() == home)
        m_Scene.SpawnZebIfInCurrentScene(zeb, SceneGame::kSpawnInBackground);
    return zeb;
}

void SceneHousehold::AddDogRandom()
{
    if (m_Scene.FindFirstObjectOfType(Symbol(OBJECT_ABSTRACT_DOG)) != nullptr)
        return;
    std::vector<Symbol> breeds;
    if (const ObjectFactory* factory = ObjectFactory::GetInstance()) {
        const Symbol dog(OBJECT_ABSTRACT_DOG);
        const Symbol greyhound(OBJECT_DOG_GREYHOUND);
        for (const ObjectType* type : factory->FindObjectTypes([&](const ObjectType* candidate) {
                 return !candidate->IsAbstract() && candidate->IsType(dog) && candidate->ObjectIsUnlocked()
                        && !candidate->IsType(greyhound)
                        && candidate->m_UnlockedAtLevel <= SceneGame::kRandomDogMaxLevel;
             }))
            breeds.push_back(type->GetID());
    }
    ZebWorld* world = m_Scene.GetZebWorld();
    if (!breeds.empty() && m_Scene.IsHouseMode() && world) {
        const int chosen = Random::GetInt(0, int(breeds.size()));
        AddDog(world->GetHouseID(), breeds[size_t(chosen)]);
    }
    if (AppEngine* engine = m_Engine())
        engine->SaveWhenSafe();
}

} // namespace qf::app
