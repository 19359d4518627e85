// The game scene's construction, the host's location test, and what the
// scene hands the save.
#include "app/SceneGame.h"

#include "toolkit/GameUIEvents.h"
#include "app/AppEngine.h"
#include "buildmode/live/BuildMode.h"
#include "savegame/SaveGame.h"
#include "game/Time.h"
#include "goals/live/GoalKeeper.h"
#include "house/live/House.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "world/live/TownMapRevenue.h"
#include "ui/world/AtmosphereLayer.h"
#include "worldview/ui/AccelerometerGestureDetector.h"

#include <utility>

namespace qf::app {

// The engine may be null; the goal keeper then starts without a save. The keeper receives the
// scene while it is still being built.
SceneGame::SceneGame(AppEngine* engine)
    : Scene(engine),
      m_GoalKeeper(std::make_unique<GoalKeeper>(
          engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr, this)),
      m_BuildMode(std::make_unique<BuildMode>()),
      m_TownMapRevenue(std::make_unique<TownMapRevenue>())
{
    SetZebWorld(std::make_shared<ZebWorld>());
    m_AtmosphereLayer = std::make_shared<AtmosphereLayer>();
    // The placed objects' context menu: a car's relocation list.
    InstallContextMenuBuilders();
}

std::optional<int32_t> SceneGame::GetViewedFloor() const
{
    // No world gives no floor at all, which a caller can tell from floor 0; GetViewedTopFloor
    // answers a plain 0 instead.
    if (!m_ZebWorld)
        return std::nullopt;
    return m_ZebWorld->GetCurrentFloor();
}

int32_t SceneGame::GetViewedTopFloor() const
{
    return m_ZebWorld ? m_ZebWorld->GetTopFloor() : 0;
}

Symbol SceneGame::GetHouseID() const
{
    return m_ZebWorld ? m_ZebWorld->GetHouseID() : ISceneGame::GetHouseID();
}

void SceneGame::ViewFloorAbove()
{
    if (m_ZebWorld)
        m_ZebWorld->IncrementCurrentFloor();
}

void SceneGame::ViewFloorBelow()
{
    if (m_ZebWorld)
        m_ZebWorld->DecrementCurrentFloor();
}

void SceneGame::SetViewedFloor(int32_t storey)
{
    if (m_ZebWorld)
        m_ZebWorld->SetCurrentFloor(storey);
}

bool SceneGame::ViewedHouseHasRooms() const
{
    const std::shared_ptr<House> house = m_ZebWorld ? m_ZebWorld->GetHouse() : nullptr;
    return house && !house->GetRooms().empty();
}

bool SceneGame::IsBuildModeActive() const
{
    // The null test matters during destruction: the destructor resets m_BuildMode, and a question
    // asked while build mode ends gets false.
    return m_BuildMode && m_BuildMode->IsActive();
}

SceneGame::~SceneGame()
{
    // Entries left in a menu would find no scene behind their handle; the
    // menu drops them all the same.
    m_CheatHandle.reset();
    RemoveCheatMenu();
    // Cleared only while this scene is the registered one, so a scene that registered later keeps
    // its place.
    if (IPlacedObjectScene::GetCurrent() == this)
        IPlacedObjectScene::SetCurrent(nullptr);
    // States and interpolators are emptied while the world and the other members still exist.
    m_BuildMode->ClearStateStack();
    m_BuildMode->ClearInterpolators();
    // Build mode's own ending still asks the world for the house's storeys;
    // the world is a later member, so it would go first.
    m_BuildMode.reset();
}

int32_t SceneGame::GetTownMapRewardMask() const
{
    return m_TownMapRevenue ? m_TownMapRevenue->GetSummary() : 0;
}

IGoalKeeper* SceneGame::GetGoalKeeper()
{
    return m_GoalKeeper.get();
}

void SceneGame::SetGoalKeeper(std::unique_ptr<GoalKeeper> keeper)
{
    // The previous keeper is destroyed by the assignment, so a pointer taken earlier from
    // GetSceneGoalKeeper must not be used afterwards.
    if (keeper)
        m_GoalKeeper = std::move(keeper);
}

bool SceneGame::IsNonHouseLocation(const Symbol& location)
{
    // Built once, on the first call. Whole symbols are compared, not beginnings, which is why
    // TOWN_DRIVING needs an entry beside TOWN.
    static const Symbol kNonHouseLocations[] = {
        Symbol("LIMBO"), Symbol("TOWN"), Symbol("TOWN_DRIVING"), Symbol("WORK"), Symbol("WORLDRECORDVENUE"),
    };
    for (const Symbol& nonHouse : kNonHouseLocations) {
        if (location == nonHouse)
            return true;
    }
    return false;
}

std::shared_ptr<SaveGame> SceneGame::GetClockSaveGame() const
{
    AppEngine* engine = GetEngine();
    return engine ? engine->GetGameSaveGame() : nullptr;
}

IZebObject* SceneGame::GetPlayerZeb() const
{
    return GetPlayerZebObject();
}

void SceneGame::ShowContextMenu(IZebObject* zeb)
{
    // A null argument and an object that ToZebObject does not turn into a person both end here
    // without a menu.
    if (ZebObject* person = zeb != nullptr ? zeb->ToZebObject() : nullptr)
        m_Tap.ShowContextMenu(person);
}

void SceneGame::SendZebChangedEvent()
{
    // Without a game layer there is no UI to tell, and the event is dropped.
    if (GameLayer* gameLayer = GameLayer::GetInstance())
        gameLayer->SendEventToGameLayers(ZebChangedEvent());
}

// Writes the goals first, then the people and objects.
void SceneGame::Save()
{
    m_GoalKeeper->Save();
    SerializeObjects();
}

void SceneGame::SerializeObjects()
{
    for (const auto& [id, zeb] : m_Zebs.GetZebs()) {
        // The map also holds people outside the lot; only the active ones are written here.
        if (zeb && m_Zebs.IsActive(id))
            zeb->Serialize(false);
    }
    const Symbol zebType(OBJECT_ABSTRACT_ZEB);
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects()) {
        // People in the lot are in the object list as well. Skipping their type keeps them from
        // being written a second time after the loop above.
        if (object && !object->IsType(zebType))
            object->Serialize();
    }
}

void SceneGame::RepairMapObjectStates()
{
    // The pass needs no preparation, so its first function is empty; the second does the work for
    // each object.
    m_Objects.RunPass([] {}, [](MapObject* object) { object->CheckAndRepairState(); });
}

} // namespace qf::app
