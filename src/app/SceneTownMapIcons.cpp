// The game scene's answers to the town map's building icons.
#include "app/SceneTownMapIcons.h"

#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "definitions/BuildableLotData.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ZebObject.h"
#include "savegame/ObjectType.h"
#include "world/live/MapObject.h"
#include "world/live/TownMapRevenue.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

SceneTownMapIcons::~SceneTownMapIcons() = default;

bool SceneTownMapIcons::IsType(const MapObject* building, const Symbol& type) const
{
    return building && building->IsType(type);
}

Symbol SceneTownMapIcons::GetBuildingID(const MapObject* building) const
{
    // A town building's id is its object type's.
    return building ? building->GetType() : Symbol();
}

// Reads the field from the raw record the building's type was loaded from, for text that the type
// object itself is not asked for. On every false return out is left as it was, so a caller can put
// its fallback there beforehand.
bool SceneTownMapIcons::GetDefinitionText(const MapObject* building, const char* field, CString& out) const
{
    const ObjectType* type = building ? building->GetTypeDefinition() : nullptr;
    serialization::Database* database = type ? type->GetSourceDatabase() : nullptr;
    if (!database)
        return false;
    // The type's index is a position in the "object_types" array of its own source database, so
    // the array must come from that same database; the index means nothing in another one.
    const serialization::Array types = database->GetRoot().GetArray("object_types");
    // With three entries, indexes 0 to 2 pass, while -1 and 3 are refused before GetObject is
    // reached.
    if (type->GetIndex() < 0 || type->GetIndex() >= types.Size())
        return false;
    const serialization::Object definition = types.GetObject(type->GetIndex());
    if (!definition.IsValid() || !definition.HasField(field))
        return false;
    out = definition.Get<CString>(field, CString());
    return true;
}

Symbol SceneTownMapIcons::GetUnlockEvent(const MapObject* building) const
{
    const ObjectType* type = building ? building->GetTypeDefinition() : nullptr;
    return type ? type->GetUnlockEvent() : Symbol();
}

bool SceneTownMapIcons::HasRevenueToBeCollected(const MapObject* building) const
{
    return building && building->HasRevenueToBeCollected();
}

// The tracker is searched by object type, not by object, so two placed buildings of one type get
// the same answer. Zero also stands for no tracker or no building, so it does not prove that
// revenue is waiting; HasRevenueToBeCollected asks the building itself.
int64_t SceneTownMapIcons::GetRevenueMillis(const MapObject* building) const
{
    const TownMapRevenue* revenue = m_Scene.GetTownMapRevenue();
    return revenue && building ? revenue->Find(building->GetType()).timeLeft : 0;
}

// A null building counts as finished, which agrees with the 0 that GetRemainingConstructionMillis
// gives for null.
bool SceneTownMapIcons::IsConstructionFinished(const MapObject* building) const
{
    return !building || building->BuildingConstructionFinished();
}

// -1 means there is no buildable lot, which keeps it apart from a lot whose m_Time is 0.
int64_t SceneTownMapIcons::GetConstructionSeconds(const MapObject* building) const
{
    const BuildableLot* lot = building ? building->GetBuildableLot() : nullptr;
    return lot ? lot->m_Time : -1;
}

int64_t SceneTownMapIcons::GetRemainingConstructionMillis(const MapObject* building) const
{
    return building ? building->BuildingTimeTilConstructed().Get(Denomination::kMilliseconds) : 0;
}

Symbol SceneTownMapIcons::GetHouseForObject(const MapObject* building) const
{
    const ZebWorld* world = m_Scene.GetZebWorld();
    return world && building ? world->GetHouseForObject(building->GetType()) : Symbol();
}

// Walks everyone in the registry's stored map on each call, so the cost grows with the people
// stored, not with those who work here. Entries may hold no live person and are passed over.
int SceneTownMapIcons::GetZebsWorkingAt(const MapObject* building) const
{
    int count = 0;
    for (const auto& [id, zeb] : m_Scene.GetZebRegistry().GetZebs())
        if (zeb && zeb->IsControllable() && zeb->IsWorking() && zeb->IsPlaceForWork(building))
            ++count;
    return count;
}

int SceneTownMapIcons::GetLatestFriendCount() const
{
    return OnlineManagerUtils::GetLatestFriendCount();
}

// -1 tells that the lot data or its first NPC entry is absent, so test for it before comparing
// levels.
int SceneTownMapIcons::GetFirstNPCHouseLevel() const
{
    const BuildableLotData* lots = BuildableLotData::GetInstance();
    const BuildableLot* first = lots ? lots->GetFirstNPCRequirements() : nullptr;
    return first ? first->GetRequirementCount(kReqTypeLevel) : -1;
}

void SceneTownMapIcons::CancelPointer(int pointer)
{
    if (AppEngine* engine = AppEngine::GetCanvas())
        engine->CancelPointer(pointer);
}

bool SceneTownMapIcons::IsTapBlocked() const
{
    // Loading, a scene change and a game-mode change or fade all hold taps
    // back. The new game's town-map intro takes them: a tap on the home's
    // icon is the only way out of it.
    const int32_t state = m_Scene.GetState();
    if ((state != SceneGame::kStatePlaying && state != SceneGame::kStateTownmapIntro) || m_Scene.IsGameModeFading())
        return true;
    // Without a game layer no mode change can be under way, so a playing scene that is not fading
    // takes the tap.
    const GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer && gameLayer->IsChangingGameMode();
}

// Hands the building to the scene's own rules for tapped objects. IsTapBlocked is not asked here,
// so a caller has to ask it first for taps to be held back.
void SceneTownMapIcons::ProcessInputForMapObject(MapObject* building)
{
    m_Scene.ProcessInputForMapObject(building);
}

} // namespace qf::app
