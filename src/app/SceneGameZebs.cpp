// The game scene's people: their live objects, who is in the lot, the changes
// that wait for the end of the update pass, the lookups over people and the
// needs-check queue.
#include "app/SceneGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "definitions/Action.h"
#include "house/live/Room.h"
#include "people/live/ZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

// InitZeb creates each person through this call, so a derived scene that overrides it gets its own
// class of person everywhere, as the tests' WorkScene does.
qf::Ref<ZebObject> SceneGame::NewZebObject(std::shared_ptr<ZebRecord> record)
{
    return qf::Ref<ZebObject>(new ZebObject(this, std::move(record)));
}

// Makes the live object for a record and hands it to m_Zebs to hold; the returned pointer does not
// own it. Calling it again for an id already held puts a new object in place of the old one, so a
// pointer kept from before no longer names the scene's person. Look the person up by id again
// instead.
ZebObject* SceneGame::InitZeb(std::shared_ptr<ZebRecord> record)
{
    if (!record)
        return nullptr;
    // The id, the type and the object record are read out first because the record is moved into
    // NewZebObject below, and the parameter is null from then on.
    const Symbol id = record->GetID();
    const Symbol type = record->GetObjectType();
    const ObjectRecord objectRecord(record->GetObjectRecordObject());
    qf::Ref<ZebObject> zeb = NewZebObject(std::move(record));
    if (!zeb)
        return nullptr;
    zeb->SetRecord(objectRecord);
    if (const ObjectFactory* factory = ObjectFactory::GetInstance())
        zeb->SetObjectType(factory->GetObjectType(type));
    zeb->Init(id, type);
    return m_Zebs.Store(id, std::move(zeb));
}

void SceneGame::InitZebs()
{
    // Does nothing once the scene holds people, so a repeated call keeps the live objects and the
    // pointers to them.
    if (!m_Zebs.GetZebs().Empty())
        return;
    std::shared_ptr<SaveGame> save = GetClockSaveGame();
    if (!save)
        return;
    for (const Symbol& id : save->GetZebIds()) {
        std::shared_ptr<ZebRecord> record = save->GetZebRecord(id);
        // The dead keep their record in the save but get no live object. KillZeb sets this mark,
        // so a person killed there is left out the next time the scene fills itself.
        if (record && !record->IsDead())
            InitZeb(record);
    }
}

void SceneGame::AddToActiveZebs(ZebObject* zeb)
{
    if (zeb == nullptr || zeb->GetZebRecord() == nullptr)
        return;
    // Whether an update pass is running is passed along because a change to the active people must
    // not disturb a pass that is walking them.
    m_Zebs.Activate(zeb->GetZebRecord()->GetID(), zeb, m_Objects.IsUpdatePassRunning());
}

void SceneGame::FlagZebForRemoval(ZebObject* zeb)
{
    if (zeb != nullptr)
        m_Zebs.FlagForRemoval(zeb);
}

void SceneGame::UnflagZebForRemoval(ZebObject* zeb) { m_Zebs.UnflagForRemoval(zeb); }

void SceneGame::FlagZebForBackgroundAddition(ZebObject* zeb)
{
    if (zeb != nullptr)
        m_Zebs.FlagForBackgroundAddition(zeb);
}

void SceneGame::RemoveFlaggedZebs()
{
    // Carries out the removals that KillZeb and FlagZebForRemoval only noted. Until this runs, a
    // flagged person is still an object of the scene.
    m_Zebs.RunRemovals([this](ZebObject* zeb) { RemoveObject(zeb); });
}

void SceneGame::AddFlaggedZebsInBackground()
{
    m_Zebs.RunBackgroundAdditions([this](ZebObject* zeb) { SpawnZebIfInCurrentScene(zeb, 1); });
}

// Takes effect in two stages: the record is marked dead and the person is hidden and out of its
// room at once, while taking the object out of the scene waits for RemoveFlaggedZebs. A person
// without a record is still hidden and flagged.
void SceneGame::KillZeb(ZebObject* zeb)
{
    if (zeb == nullptr)
        return;
    if (ZebRecord* record = zeb->GetZebRecord())
        record->SetDead(true);
    zeb->Hide();
    if (std::shared_ptr<Room> room = zeb->GetRoom())
        room->RemoveZeb(zeb);
    m_Zebs.FlagForRemoval(zeb);
}

void SceneGame::RemoveEventActor()
{
    const Symbol actorType(OBJECT_ABSTRACT_AUTONOMOUS_EVENT_ACTOR);
    // Searches all the scene's people, not just the active ones, so an actor outside the lot is
    // found too.
    ZebObject* actor = FindZebByType(actorType);
    if (actor == nullptr)
        return;
    KillZeb(actor);
    SendHUDRefresh();
}

void SceneGame::RemoveObjectAllNonPlayer()
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    const Symbol player = save ? save->GetPlayerZeb() : Symbol();
    // The callback does not check the kind of object: whatever the pass hands it goes, except the
    // one with the player's id.
    m_Objects.RunPass([] {},
                      [this, &player](MapObject* object) {
                          if (object->GetID() == player)
                              return;
                          // Must come before the removal, so that the object's state is written
                          // while it is still in the scene.
                          object->Serialize();
                          RemoveObject(object);
                      });
}

ZebObject* SceneGame::FindZebByType(const Symbol& type) const
{
    return m_Zebs.FindFirst([&type](ZebObject* zeb) { return zeb->IsType(type); });
}

ZebObject* SceneGame::FindActiveZebByType(const Symbol& type) const
{
    return m_Zebs.FindFirstActive([&type](ZebObject* zeb) { return zeb->IsType(type); });
}

std::vector<ZebObject*> SceneGame::GetZebsAt(const Tile& tile) const
{
    return m_Zebs.CollectActive([&tile](ZebObject* zeb) { return WorldToTile(zeb->GetPos()) == tile; });
}

// Compares whole tiles, not distances: two points anywhere within one tile count as the same
// place. Pass the person who is asking as the exception, or it finds itself; null excepts nobody.
bool SceneGame::IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const
{
    const Tile tile = WorldToTile(point);
    return m_Zebs.FindFirstActive([&](ZebObject* zeb) {
        return zeb != except && WorldToTile(zeb->GetPos()) == tile;
    }) != nullptr;
}

std::vector<ZebObject*> SceneGame::FindActiveZebsInteractingWith(const MapObject* object) const
{
    return m_Zebs.CollectActive([object](ZebObject* zeb) { return zeb->GetZebActionArg1() == object; });
}

// Looks at the current action only. With one person whose action of this kind still waits behind
// another, this returns null while GetActiveZebCountWithAction gives 1.
ZebObject* SceneGame::FindActiveZebWithAction(const Symbol& kind) const
{
    return m_Zebs.FindFirstActive([&kind](ZebObject* zeb) {
        const Action* action = zeb->GetAction();
        return action != nullptr && action->IsType(kind);
    });
}

ZebObject* SceneGame::FindActiveZebWithShellAction(const Symbol& id) const
{
    return m_Zebs.FindFirstActive([&id](ZebObject* zeb) { return zeb->GetCurrentShellActionID() == id; });
}

// Counts people, not actions: someone with two actions of the kind in the queue adds 1.
int32_t SceneGame::GetActiveZebCountWithAction(const Symbol& kind) const
{
    return static_cast<int32_t>(
        m_Zebs.CollectActive([&kind](ZebObject* zeb) { return zeb->IsActionInQueue(kind); }).size());
}

// Searches the placed objects rather than m_Zebs, so a child who is not in the lot gives null, as
// does an id that belongs to something other than a child.
MapObject* SceneGame::FindChildZeb(const Symbol& id) const
{
    MapObject* found = m_Objects.FindFirst([&id](MapObject* object) { return object->GetID() == id; });
    return found != nullptr && found->IsType(Symbol(OBJECT_ABSTRACT_CHILD)) ? found : nullptr;
}

bool SceneGame::CanCheckNeedsNow(ZebObject* zeb)
{
    if (zeb == nullptr)
        return false;
    // The queue knows people by id only, so it is given a way to ask whether an id is active in
    // the lot at this moment.
    return m_Zebs.GetNeedsChecks().CanCheckNeedsNow(
        zeb->GetID(), [this](const Symbol& id) { return m_Zebs.GetActive().Contains(id); });
}

MapObject* SceneGame::FindZebToLoad(const Symbol& id)
{
    return m_Zebs.Get(id);
}

void SceneGame::BuildZebModels(MapObject& zeb)
{
    if (auto* person = dynamic_cast<ZebObject*>(&zeb))
        person->LoadZebModelsInCallingThread();
}

void SceneGame::PlaceLoadedZeb(MapObject& zeb, const Vectormath::Aos::Point3& position, int facing,
                               MapObject* support)
{
    // The loader only hands back what FindZebToLoad found; anything else is
    // no person of this scene and stays out of the lot.
    auto* person = dynamic_cast<ZebObject*>(&zeb);
    // Comparing pointers, not just ids, also turns away an object that InitZeb has since replaced
    // under the same id.
    if (person == nullptr || m_Zebs.Get(person->GetID()) != person || IsTownMapView())
        return;
    PlaceZeb(*person, position, facing, support, false);
}

void SceneGame::RestoreLoadedZeb(MapObject& zeb)
{
    auto* person = dynamic_cast<ZebObject*>(&zeb);
    if (person == nullptr || m_Zebs.Get(person->GetID()) != person || IsTownMapView())
        return;
    // Turned away on the same terms as in PlaceLoadedZeb. The person joins the scene's objects
    // first, is restored there, and only then becomes active.
    AddObject(person, true);
    person->RestoreZeb();
    AddToActiveZebs(person);
}

bool SceneGame::FindWalkableSpotInRoomOf(const MapObject& object, MapObject& zeb, Vectormath::Aos::Point3& out)
{
    const std::shared_ptr<Room> room = object.GetRoom();
    return room && m_ZebWorld && m_ZebWorld->FindWalkableLocationInRoom(room, dynamic_cast<ZebObject*>(&zeb), out);
}

// Goes by where the record says the person is now, not by its home: a visitor counts, a resident
// who is at work does not. Results are appended, so what the caller already has in the list stays.
void SceneGame::GetZebsToLoadForHouse(const Symbol& house, std::vector<ZebObject*>& out) const
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    if (!save)
        return;
    for (const Symbol& id : save->GetZebIds()) {
        ZebObject* zeb = m_Zebs.Get(id);
        if (zeb != nullptr && zeb->GetZebRecord() && zeb->GetZebRecord()->GetMapLocation() == house)
            out.push_back(zeb);
    }
}

// Follows the save's ids, so a record without a live object, such as a dead person's, adds
// nothing; without a save the count is 0.
int32_t SceneGame::GetNumberOfZebModelsLoadingOrLoaded() const
{
    int32_t count = 0;
    if (const std::shared_ptr<SaveGame> save = GetClockSaveGame()) {
        for (const Symbol& id : save->GetZebIds()) {
            const ZebObject* zeb = m_Zebs.Get(id);
            if (zeb != nullptr && zeb->m_ModelLoadingOrLoaded)
                ++count;
        }
    }
    return count;
}

} // namespace qf::app
