// The scene's service and minigame actors: cleaners, dummy fish, dolls
// and ghosts made on demand from the records of dead actors of their kind,
// the repairs that keep pool cleaners in pools, and the ghost hunt's pick.
#include "app/SceneActors.h"

#include "app/SceneGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AppEngine.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "maz/MAZDescription.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstants.h"
#include "world/live/MapObject.h"
#include "world/live/ZebLoader.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The persistent value naming the cleaner of a pee-cleaning object.
constexpr const char* kActorsPeeCleanerKey = "pee_cleaner_id";
// Dead fish are looked up under this one type whatever fish type the caller asks for. A record
// left by one fish can therefore come back as another, because AddHobbyMinigameZeb writes the
// wanted type over it.
constexpr const char* kActorsFishReuseType = "OBJECT_ABSTRACT_AUTONOMOUS_FISH";
constexpr const char* kActorsFishAction = "ACTION_BEAFISH";
// Tiles between a doll's owner and the doll.
constexpr int kActorsDollDistance = 3;

// A world position truncated towards zero, as the ghost's facing is taken.
int ActorsTruncate(float value) { return static_cast<int>(value); }

} // namespace

// The scene and the registry are held by reference, so both must outlive this object. The two
// functions are kept and called again at each use, so a save or engine that changes or goes away
// is noticed on the next call.
SceneActors::SceneActors(SceneGame& scene, ZebRegistry& zebs, SaveGameOfScene saveGame, EngineOfScene engine)
    : m_Scene(scene), m_Zebs(zebs), m_SaveGame(std::move(saveGame)), m_Engine(std::move(engine))
{
}

// Both branches end with a live record that belongs to the new actor alone. The shared tail then
// gives it type, looks and home and has the scene build the object. The caller still has to place
// the person through ZebLoader.
ZebObject* SceneActors::AddHobbyMinigameZeb(const Symbol& type, const Symbol& reuseType, const char* idPattern)
{
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    if (int(type) == 0 || !save)
        return nullptr;

    std::shared_ptr<ZebRecord> record = save->FindDeadZebRecordOfType(reuseType);
    // A dead actor still in the lot (its removal waits for the end of the
    // pass) keeps its record; the new actor gets one of its own.
    const bool inLot = record && (m_Zebs.IsActive(record->GetID()) || m_Zebs.GetPendingActive().Contains(record->GetID()));
    // Bringing back a record whose person is still in the lot would erase that person in
    // ResurrectZeb, so such a record is passed over and a new one is made.
    if (record && !inLot) {
        const Symbol id = record->GetID();
        if (ResurrectZeb(id) == nullptr)
            return nullptr;
    } else {
        // The pattern's {0} is where the callers leave room for the part that tells one id from
        // another. A null pattern is passed on as an empty string.
        const Symbol id = save->MakeNewZebID(idPattern != nullptr ? idPattern : "");
        record = save->CreateZebRecord(id, type);
        if (!record)
            return nullptr;
    }

    // A revived record still carries the type it died with, which may differ from the one asked
    // for. Type, description and home must all be set before InitZeb, which gets nothing but the
    // record.
    record->SetObjectType(type);
    record->SetMAZDescription(m_Scene.GetMAZDescriptionFromType(type), MAZDescription::Default);
    ZebWorld* world = m_Scene.GetZebWorld();
    // Home is the house of the loaded world, or the scene's location while there is no world.
    record->SetHome(world ? world->GetHouseID() : m_Scene.GetLocation());
    // The type and looks changed: the object made now replaces the one the
    // resurrection made.
    return m_Scene.InitZeb(record);
}

// Works in three steps: clear the old live object out of the registry, mark the record as alive,
// then have the scene build a new object from it. A pointer to the old person that a caller kept
// must not be used after this call.
ZebObject* SceneActors::ResurrectZeb(const Symbol& id)
{
    const std::shared_ptr<SaveGame> save = m_SaveGame();
    const std::shared_ptr<ZebRecord> record = save ? save->GetZebRecord(id) : nullptr;
    if (!record)
        return nullptr;

    // The old object goes away with its map entry; the lists that still
    // name it must not outlive it.
    if (ZebObject* old = m_Zebs.Get(id)) {
        const std::vector<ZebObject*>& removals = m_Zebs.GetRemovalList();
        // The removal list is searched first because only a person already flagged for removal is
        // also taken out of the scene here. Unflagging keeps the end of the pass from handling the
        // same object a second time.
        if (std::find(removals.begin(), removals.end(), old) != removals.end()) {
            m_Zebs.UnflagForRemoval(old);
            m_Scene.RemoveObject(old);
        }
        // This must come before Erase, which may free the object that `old` points to. Nothing
        // below uses `old` again.
        m_Zebs.UnflagForBackgroundAddition(old);
        m_Zebs.Erase(id);
    }

    // Spawned afresh, not restored from the state it died in.
    record->GetZebObject().GetOrCreateObject("zeb_persistence").Set("valid", false);
    record->SetDead(false);
    return m_Scene.InitZeb(record);
}

// The object's own persistent value is what limits it to one cleaner. It is tested first, written
// once a cleaner has been made, and then a save is requested so that the link is kept.
void SceneActors::AddPeeCleaner(MapObject* object, const Vectormath::Aos::Point3& point, int facing)
{
    if (object == nullptr)
        return;
    // The stored value is consulted only on an object with a valid record. Without one the check
    // is skipped and a cleaner is made.
    if (object->HasValidRecord() && !object->GetPersistentValue(kActorsPeeCleanerKey, "").empty())
        return;
    ZebObject* cleaner =
        m_Scene.AddHobbyMinigameZeb(Symbol(OBJECT_PEE_CLEANER), Symbol(OBJECT_PEE_CLEANER), "PEE_CLEANER_{0}");
    if (cleaner == nullptr)
        return;
    const Symbol id = cleaner->GetID();
    // The callback captures the id and looks the person up again when the load ends, since the
    // live object may have been replaced or removed by then. It also captures `this`, which must
    // still exist at that time.
    ZebLoader::GetInstance()->LoadZeb(
        id, point, facing, [this, id] { OnFinishedLoadingPeeCleaner(m_Scene.GetZeb(id)); }, false);
    // Written only after the cleaner exists, so a failed attempt leaves the object free to ask
    // again.
    object->SetPersistentValue(kActorsPeeCleanerKey, id);
    if (AppEngine* engine = m_Engine())
        engine->SaveWhenSafe();
}

void SceneActors::OnFinishedLoadingPeeCleaner(ZebObject* cleaner)
{
    // The lookup in the load callback gives null when the person is gone by the time loading ends,
    // and then nothing is queued.
    if (cleaner != nullptr)
        cleaner->QueueZebAction(Symbol(ACTION_PEE_CLEANER_RUN), nullptr, Tile::NotSet, Symbol(), -1);
}

// Unlike the pee cleaner, no object remembers this one and no save is requested here. Each call
// that succeeds adds another cleaner, and the returned person may still be loading.
ZebObject* SceneActors::AddPoolCleaner(const Vectormath::Aos::Point3& point, int facing)
{
    ZebObject* cleaner =
        AddHobbyMinigameZeb(Symbol(OBJECT_POOL_CLEANER), Symbol(OBJECT_POOL_CLEANER), "POOL_CLEANER_{0}");
    if (cleaner == nullptr)
        return nullptr;
    const Symbol id = cleaner->GetID();
    ZebLoader::GetInstance()->LoadZeb(
        id, point, facing, [this, id] { OnFinishedLoadingPoolCleaner(m_Scene.GetZeb(id)); }, false);
    return cleaner;
}

void SceneActors::OnFinishedLoadingPoolCleaner(ZebObject* cleaner)
{
    if (cleaner != nullptr)
        cleaner->QueueZebAction(Symbol(ACTION_POOL_CLEANER_RUN), nullptr, Tile::NotSet, Symbol(), -1);
}

// The flag on the house record makes this a one-time repair. Without a world or a house record
// nothing is marked as done, so a later call can still do the work.
void SceneActors::DeleteExcessivePoolCleaners()
{
    ZebWorld* world = m_Scene.GetZebWorld();
    const std::shared_ptr<HouseRecord> house = world ? world->GetHouseRecord() : nullptr;
    if (!house || house->GetPoolCleanerFixApplied())
        return;

    const Symbol cleanerType(OBJECT_POOL_CLEANER);
    int inPools = 0;
    // The predicate answers true for a cleaner to be killed. The kills wait until the whole list
    // is collected, so the registry is not changed while it is being walked.
    const std::vector<ZebObject*> marked = m_Zebs.CollectActive([world, &cleanerType, &inPools](ZebObject* zeb) {
        if (!zeb->IsType(cleanerType))
            return false;
        if (!world->GetPoolAt(zeb->GetTilePosition()))
            return true;
        // The count goes up before the comparison. With a limit of 2, the first two cleaners found
        // in pools give 1 and 2 and stay, while the third gives 3 and is marked. The limit covers
        // all pools together, not each one.
        return ++inPools > SceneGame::kMaxPoolCleanersKept;
    });
    for (ZebObject* cleaner : marked)
        m_Scene.KillZeb(cleaner);
    // Set even when no cleaner was marked, so a house that needed no repair is not searched again.
    house->SetPoolCleanerFixApplied();
    if (AppEngine* engine = m_Engine())
        engine->SaveWhenSafe();
}

// Has no done flag, so it may run many times; cleaners already in a pool are left alone. The save
// is requested even when nobody was moved.
void SceneActors::TeleportPoolCleanersToPools()
{
    ZebWorld* world = m_Scene.GetZebWorld();
    const std::shared_ptr<House> house = world ? world->GetHouse() : nullptr;
    if (!house || house->GetPools().empty())
        return;
    const std::vector<std::shared_ptr<Pool>>& pools = house->GetPools();
    const int poolCount = static_cast<int>(pools.size());

    const Symbol cleanerType(OBJECT_POOL_CLEANER);
    const std::vector<ZebObject*> stranded = m_Zebs.CollectActive([world, &cleanerType](ZebObject* zeb) {
        return zeb->IsType(cleanerType) && !world->GetPoolAt(zeb->GetTilePosition());
    });
    for (ZebObject* cleaner : stranded) {
        const int start = Random::GetInt(0, poolCount);
        // Each pool is tried at most once per cleaner. With 3 pools and a start of 2 the order is
        // 2, 0, 1. A draw of -1 gives (-1 % 3 + 3) % 3 = 2, still a valid index.
        for (int step = 0; step < poolCount; ++step) {
            // A draw outside the range still starts at a pool.
            const int index = ((start + step) % poolCount + poolCount) % poolCount;
            Vectormath::Aos::Point3 spot;
            if (!world->FindWalkableLocationInPool(pools[static_cast<size_t>(index)], spot))
                continue;
            // Cleaners are moved one by one, so this test for a later cleaner runs after the
            // earlier ones have taken their spots. If the offered spot is taken, the search goes
            // on to the next pool rather than to another spot in the same one.
            if (!m_Scene.IsTileFreeOfZebs(WorldToTile(spot)))
                continue;
            cleaner->SetPos(spot);
            break;
        }
    }
    if (AppEngine* engine = m_Engine())
        engine->SaveWhenSafe();
}

// The fish is loaded at the fisher's own position and facing. Its action is queued only when
// loading ends.
ZebObject* SceneActors::AddDummyFish(ZebObject* person, const Symbol& fishType)
{
    // Without anyone to fish, a fish would be made for nobody.
    ZebObject* const fisher = person != nullptr ? person : m_Scene.GetPlayerZebObject();
    ZebObject* fish =
        fisher ? m_Scene.AddHobbyMinigameZeb(fishType, Symbol(kActorsFishReuseType), "FISH_{0}") : nullptr;
    if (fish == nullptr)
        return nullptr;
    const Symbol fisherId = fisher->GetID();
    const Symbol fishId = fish->GetID();
    // Both people are captured by id and looked up again on completion, because either may be gone
    // or replaced in the meantime.
    ZebLoader::GetInstance()->LoadZeb(
        fishId, fisher->GetPos(), fisher->GetFacing(),
        [this, fisherId, fishId] { OnDummyFish(m_Scene.GetZeb(fisherId), m_Scene.GetZeb(fishId)); }, false);
    return fish;
}

// The fisher may be null here if that person left during the load. The action is then queued
// without a target object.
void OnDummyFish(ZebObject* fisher, ZebObject* fish)
{
    if (fish != nullptr)
        fish->QueueZebAction(Symbol(kActorsFishAction), fisher, Tile::NotSet, Symbol(), -1);
}

// The owner only decides where the doll goes, so a missing owner does not stop it from being made.
ZebObject* SceneActors::AddDoll(ZebObject* person, const Symbol& dollType)
{
    ZebObject* const owner = person != nullptr ? person : m_Scene.GetPlayerZebObject();
    ZebObject* doll = m_Scene.AddHobbyMinigameZeb(dollType, Symbol(OBJECT_ABSTRACT_DOLL), "DOLL_{0}");
    if (doll == nullptr)
        return nullptr;
    Vectormath::Aos::Point3 spot(0.0f, 0.0f, 0.0f);
    int facing = 0;
    if (owner != nullptr) {
        spot = TileToWorld(owner->GetTilePositionInFront(kActorsDollDistance));
        facing = owner->GetFacing();
    }
    ZebLoader::GetInstance()->LoadZeb(doll->GetID(), spot, facing, nullptr, false);
    return doll;
}

// The ghost is placed at the walkable location closest to the hunter and turned towards them.
ZebObject* SceneActors::AddGhost(ZebObject* person, const Symbol& ghostType)
{
    // Without a hunter there is nobody to haunt.
    ZebObject* const hunter = person != nullptr ? person : m_Scene.GetPlayerZebObject();
    ZebObject* ghost =
        hunter ? m_Scene.AddHobbyMinigameZeb(ghostType, Symbol(OBJECT_ABSTRACT_GHOST), "GHOST_{0}") : nullptr;
    Vectormath::Aos::Point3 spot;
    ZebWorld* world = m_Scene.GetZebWorld();
    // When no walkable location is found the ghost is still returned, but it has not been loaded.
    // A non-null result therefore does not mean that the ghost has been placed.
    if (ghost == nullptr || !world || !world->FindClosestWalkableLocation(hunter, spot))
        return ghost;
    const Vectormath::Aos::Point3& at = hunter->GetPos();
    // The offset runs from the ghost to the hunter, which makes the ghost face the hunter.
    // Truncation drops fractions: a hunter at x 10.5 and a spot at x 12.0 give -1.5, which becomes
    // -1, and a difference below one unit becomes 0.
    const int facing = Facing::GetFacingFromOffset(ActorsTruncate(at.getX() - spot.getX()),
                                                   ActorsTruncate(at.getZ() - spot.getZ()));
    ZebLoader::GetInstance()->LoadZeb(ghost->GetID(), spot, facing, nullptr, false);
    return ghost;
}

MapObject* SceneActors::FindRandomObjectForGhostHunt(ZebObject* hunter)
{
    const MapObject* player = m_Scene.GetPlayerZebObject();
    const Symbol excluded[] = { Symbol(OBJECT_ABSTRACT_COT), Symbol(OBJECT_ABSTRACT_STOVE),
                                Symbol(OBJECT_ABSTRACT_STAIRS) };
    auto qualifies = [&](MapObject* object) {
        // The later tests rely on this one: the type is read below, and an object without interest
        // points could never pass the last loop.
        if (object == player || object->GetObjectType() == nullptr || !object->CanOccupy() ||
            object->GetInterestPointCount() == 0)
            return false;
        // An object outside any room qualifies only if its type is marked as haunted. Objects in a
        // room need no such mark.
        if (!object->GetRoom()) {
            const auto* type = dynamic_cast<const ObjectType*>(object->GetObjectType());
            if (type == nullptr || !type->IsHaunted())
                return false;
        }
        if (!object->HasObjectFlag(MapObject::BuildSelectable) || object->HasObjectFlag(MapObject::ObjectZeb))
            return false;
        // Without a hunter the walking test is skipped, and the interest points below are judged
        // for a null person.
        if (hunter != nullptr && !hunter->ZebCanWalkTo(object))
            return false;
        for (const Symbol& type : excluded) {
            if (object->IsType(type))
                return false;
        }
        // One appropriate interest point is enough, so the loop stops at the first.
        for (int index = 0; index < object->GetInterestPointCount(); ++index) {
            if (object->IsInterestPointAppropriate(index, true, hunter, Symbol(), false))
                return true;
        }
        return false;
    };

    // Reservoir sampling: the n-th qualifying object replaces the choice
    // with chance 1/n, so each is chosen with equal chance in one pass.
    MapObject* chosen = nullptr;
    // With three qualifying objects the first is taken for certain, the second replaces it with
    // chance 1/2 and the third with chance 1/3. The first survives with 1/2 * 2/3 = 1/3, the same
    // as the others. Objects that fail the test must not be counted, or the chances would no
    // longer be equal.
    int counted = 0;
    for (const qf::Ref<MapObject>& object : m_Scene.GetObjectList().GetObjects()) {
        if (!qualifies(object.get()))
            continue;
        ++counted;
        if (Random::GetInt(0, counted) == 0)
            chosen = object.get();
    }
    return chosen;
}

} // namespace qf::app
