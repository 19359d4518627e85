// The game scene's placed objects: the list, making an object of a type, the
// queries over the list and the broadcasts to it (the frame's update pass is
// beside the frame).
#include "app/SceneGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "definitions/Action.h"
#include "maz/MAZDescription.h"
#include "people/live/TriggerVolume.h"
#include "people/live/ZebObject.h"
#include "world/live/TownCarObject.h"
#include "world/live/TrafficLightObject.h"
#include "symbols/SymbolConstants.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

using ScenePoint3 = Vectormath::Aos::Point3;

// The root is left out because callers only rank by the result. Height counts, so an object on
// another floor is farther away than one beside the point.
float SceneObjectsDistanceSquared(const ScenePoint3& a, const ScenePoint3& b)
{
    const float dx = a.getX() - b.getX();
    const float dy = a.getY() - b.getY();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dy * dy + dz * dz;
}

// Height is ignored, so an object straight above the point is at distance 0. The ranking can
// differ from the squared distance: offsets of 3,3 and 5,0 give 6 and 5 here, but 18 and 25 there.
float SceneObjectsManhattanXZ(const ScenePoint3& a, const ScenePoint3& b)
{
    return std::fabs(a.getX() - b.getX()) + std::fabs(a.getZ() - b.getZ());
}

// Whether the object's footprint covers the tile (and it has a model, when
// only such objects are asked for).
bool SceneObjectsCovers(const MapObject* object, const Tile& tile, bool withModelOnly)
{
    return object->ContainsTile(tile) && (!withModelOnly || object->GetModel() != nullptr);
}

} // namespace

// The special classes are tested before the flags, so a town car, a traffic light or a trigger
// volume is chosen even if its type lacks the Object flag. The parent is the direct supertype that
// CreateObject passes in.
SceneGame::CreatedObjectClass SceneGame::ChooseObjectClass(const Symbol& type, const Symbol& parent, uint32_t flags)
{
    if (parent == Symbol(OBJECT_ABSTRACT_TOWNMAP_CAR))
        return CreatedObjectClass::TownCar;
    if (type == Symbol(OBJECT_TRAFFICLIGHT))
        return CreatedObjectClass::TrafficLight;
    if (type == Symbol(OBJECT_TRIGGER_VOLUME))
        return CreatedObjectClass::TriggerVolume;
    if ((flags & MapObject::Object) != 0)
        return CreatedObjectClass::Plain;
    // Abstract and data-only types make nothing.
    return CreatedObjectClass::None;
}

qf::Ref<MapObject> SceneGame::NewObjectOfClass(CreatedObjectClass kind, const Symbol& type)
{
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when a class is added.
    switch (kind) {
    case CreatedObjectClass::TriggerVolume:
        return qf::Ref<MapObject>(new TriggerVolume(this, type));
    case CreatedObjectClass::TownCar:
        return qf::Ref<MapObject>(new TownCarObject(this, type));
    case CreatedObjectClass::TrafficLight:
        return qf::Ref<MapObject>(new TrafficLightObject(this, type));
    case CreatedObjectClass::Plain:
        // A plain object is not given the scene, unlike the three special classes.
        return qf::Ref<MapObject>(new MapObject(type, Symbol()));
    case CreatedObjectClass::None:
        break;
    }
    return nullptr;
}

// Without a world the answer is false, so people are then placed as on an ordinary lot.
bool SceneGame::IsTownMapShown() const { return m_ZebWorld != nullptr && m_ZebWorld->IsMacromap(); }

bool SceneGame::ObjectHasActionOfKind(const MapObject* object, const Symbol& kind) const
{
    // The cast gives null both for a missing type and for one that is not an ObjectType; either
    // way the object counts as having no actions.
    const auto* type = dynamic_cast<const ObjectType*>(object->GetObjectType());
    if (type == nullptr)
        return false;
    for (const Action* action : type->m_Actions) {
        if (action != nullptr && action->IsType(kind))
            return true;
    }
    return false;
}

const std::vector<uint32_t>& SceneGame::GetPlacedPeoplePositions() const
{
    // An object's class never changes while it is listed.
    return m_Objects.GetPeoplePositions([](MapObject* object) { return dynamic_cast<ZebObject*>(object) != nullptr; });
}

// The footprint goes on before the object is listed. A caller that passes false gets a listed
// object without one, but RemoveObject does not know this and decides by its own conditions
// whether to lift it.
void SceneGame::AddObject(MapObject* object, bool applyFootprint)
{
    if (object == nullptr)
        return;
    if (applyFootprint)
        object->ApplyFootprint(true);
    m_Objects.Add(qf::Ref<MapObject>(object));
}

// Everything that points at the object is cut loose first: camera, menu, icons, people's actions
// and its own activation. Then the footprint is lifted and the list entry goes. Null is ignored.
void SceneGame::RemoveObject(MapObject* object)
{
    if (object == nullptr)
        return;
    // The list's reference may be the last one: hold the object until the
    // removal is done.
    const qf::Ref<MapObject> held(object);
    // A person is serialized before the steps below cancel actions and deactivate it.
    if (object->IsType(Symbol(OBJECT_ABSTRACT_ZEB)))
        object->Serialize();

    // Removing the focus object also clears the camera's target, whatever that was; otherwise the
    // camera is touched only if it looks at this very object.
    if (object == GetFocusObject()) {
        ClearFocusObject();
        SetCameraLookAt(nullptr);
    } else if (object == GetCameraLookAt()) {
        SetCameraLookAt(nullptr);
    }
    // An open menu may outlive its object; the scene must not keep pointing
    // at what the list no longer holds.
    m_Tap.ForgetContextMenuObject(object);

    if (IconLayer* icons = GetSceneIconLayer())
        icons->RemoveObjectActionEffects(object);

    // Without a save there are no ids to walk, so this step is skipped. Of the save's people,
    // those not active are passed over.
    if (const std::shared_ptr<SaveGame> save = GetClockSaveGame()) {
        for (const Symbol& id : save->GetZebIds()) {
            if (ZebObject* zeb = m_Zebs.FindActive(id)) {
                // The queue is cleared before the current action is cancelled, so no queued action
                // on this object is left to follow it.
                zeb->CancelQueuedActionsWith(object);
                zeb->CancelCurrentActionWith(object);
            }
        }
    }

    if (auto* zeb = dynamic_cast<ZebObject*>(object)) {
        const Symbol id = zeb->GetID();
        // A person can be on the list without being known to the map under its id; then the busy
        // effect and the final tick are skipped.
        const bool inZebMap = m_Zebs.Get(id) != nullptr;
        IconLayer* icons = inZebMap ? GetSceneIconLayer() : nullptr;
        if (icons != nullptr)
            icons->RemoveBusyEffect(zeb);
        // The person is deactivated first and leaves the active set second, and the tick runs
        // after both.
        if (m_Zebs.GetActive().Contains(id)) {
            zeb->Deactivate();
            m_Zebs.Deactivate(id);
            if (inZebMap)
                zeb->UpdateGameTick(0);
        }
    }

    // An object held by build mode, or one of the scene placable type, keeps its footprint state
    // as it is.
    if (!object->IsOccupiedByBuildMode() && !object->IsType(Symbol(OBJECT_ABSTRACT_SCENEPLACABLE)))
        object->ApplyFootprint(false);

    // The erase may drop the list's last reference; the calls after it rely on the one held since
    // the top of the method.
    m_Objects.EraseFirst(object);
    object->Hide();
    m_Objects.MarkChanged();
}

void SceneGame::RemoveObjectAll()
{
    // RemoveObject erases from the very list being walked, so this goes through RunPass and not
    // through a plain loop over GetObjects().
    m_Objects.RunPass([] {}, [this](MapObject* object) { RemoveObject(object); });
}

// People and things take separate paths: a person is looked up by id and placed, anything else is
// newly made. The result is null for an unknown type, an unknown person or a type that makes
// nothing. The list owns what is returned, so callers must not delete it.
MapObject* SceneGame::CreateObject(const Symbol& type, const ScenePoint3& position, int32_t facing, Symbol id,
                                   ObjectRecord record, bool applyFootprint)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* objectType = factory != nullptr ? factory->GetObjectType(type) : nullptr;
    if (objectType == nullptr)
        return nullptr;
    uint32_t flags = objectType->GetFlags();
    // The start positions get the Object flag in this local copy, so ChooseObjectClass makes them
    // plain objects whatever their type's own flags say.
    if (type == Symbol(OBJECT_STARTPOS_ATHOME) || type == Symbol(OBJECT_STARTPOS_VISITOR))
        flags |= MapObject::Object;

    if ((flags & MapObject::ObjectZeb) != 0) {
        std::vector<MapObject*> here;
        GetObjectsAt(WorldToTile(position), here, true);
        // The search stops at a side chair, a dance floor or, for an infant, a cot. If none is
        // found, the last candidate stays as support: a table followed by a lamp gives the lamp, a
        // side chair followed by a table gives the chair. An empty tile leaves null.
        MapObject* support = nullptr;
        for (MapObject* candidate : here) {
            support = candidate;
            if (candidate->IsType(Symbol(OBJECT_ABSTRACT_SIDE_CHAIR)) || candidate->IsType(Symbol(OBJECT_DANCEFLOOR))
                || (type == Symbol(OBJECT_INFANT) && candidate->IsType(Symbol(OBJECT_ABSTRACT_COT))))
                break;
        }
        // People are never constructed here; an id the map does not know makes nothing.
        ZebObject* zeb = m_Zebs.Get(id);
        if (zeb == nullptr)
            return nullptr;
        // On the town map the person is returned as found, neither listed nor activated by this
        // call.
        if (IsTownMapShown())
            return zeb;
        PlaceZeb(*zeb, position, facing, support, true);
        return zeb;
    }

    const ObjectType* parent = objectType->GetSuperType();
    const CreatedObjectClass kind =
        ChooseObjectClass(type, parent != nullptr ? parent->GetID() : Symbol(), flags);
    if (kind == CreatedObjectClass::None)
        return nullptr;
    qf::Ref<MapObject> made = NewObjectOfClass(kind, type);
    if (!made)
        return nullptr;
    // The type and the record are set before Init, and AddObject comes last, so the footprint is
    // that of an object already centred and the list never holds a half-prepared one.
    made->SetObjectType(objectType);
    made->SetRecord(record);
    made->Init(type, position, facing, id);
    made->CenterObject();
    made->UpdateModel();
    AddObject(made.get(), applyFootprint);
    // The local reference ends here; the pointer stays good because AddObject gave the list a
    // reference of its own.
    return made.get();
}

// The person is listed with its footprint first, then gets its models if asked for, and only then
// is activated and added to the active people. The support may be null.
void SceneGame::PlaceZeb(ZebObject& zeb, const ScenePoint3& position, int32_t facing, MapObject* support,
                         bool buildModels)
{
    AddObject(&zeb, true);
    if (buildModels)
        zeb.LoadZebModelsInCallingThread();
    zeb.Activate(position, facing, support);
    AddToActiveZebs(&zeb);
}

MapObject* SceneGame::CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                              ObjectRecord record, bool applyFootprint)
{
    return CreateObject(type, TileToWorld(tile), facing, id, std::move(record), applyFootprint);
}

// Gives null when there is no world or the room has no walkable spot. The object is made with
// facing 0 and its footprint applied.
MapObject* SceneGame::CreateObjectInRoom(const Symbol& type, const std::shared_ptr<Room>& room, Symbol id,
                                         ObjectRecord record)
{
    ScenePoint3 position(0.0f, 0.0f, 0.0f);
    if (m_ZebWorld == nullptr || !m_ZebWorld->FindWalkableLocationInRoom(room, nullptr, position))
        return nullptr;
    return CreateObject(type, position, 0, id, std::move(record), true);
}

MapObject* SceneGame::FindFirstObjectOfType(const Symbol& type) const
{
    return m_Objects.FindFirst([&type](MapObject* object) { return object->IsType(type); });
}

// The vector is not cleared here, unlike in GetObjectsAt, so callers should pass an empty one if
// they want only these matches.
void SceneGame::FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const
{
    m_Objects.Collect([&type](MapObject* object) { return object->IsType(type); }, out);
}

MapObject* SceneGame::FindOccupableObjectOfType(const Symbol& type) const
{
    return m_Objects.FindFirst([&type](MapObject* object) { return object->IsType(type) && object->CanOccupy(); });
}

// With occupableOnly set, a nearer object that cannot be occupied loses to a farther one that can.
MapObject* SceneGame::FindObjectByTypeNearest(const Symbol& type, const ScenePoint3& point, bool occupableOnly) const
{
    return m_Objects.FindNearest(
        [&](MapObject* object) { return object->IsType(type) && (!occupableOnly || object->CanOccupy()); },
        [&point](MapObject* object) { return SceneObjectsDistanceSquared(object->GetPos(), point); });
}

// The unnamed last argument has no effect: objects that cannot be occupied are included too.
MapObject* SceneGame::FindObjectByParentTypeNearest(const Symbol& type, const ScenePoint3& point, bool) const
{
    return m_Objects.FindNearest([&type](MapObject* object) { return object->IsType(type); },
                                 [&point](MapObject* object) { return SceneObjectsManhattanXZ(object->GetPos(), point); });
}

void SceneGame::GetObjectsAt(const Tile& tile, std::vector<MapObject*>& out, bool withModelOnly) const
{
    out.clear();
    m_Objects.Collect([&](MapObject* object) { return SceneObjectsCovers(object, tile, withModelOnly); }, out);
}

// When several objects cover the tile, list order decides, not which one stands on top.
MapObject* SceneGame::GetObjectAt(const Tile& tile, bool withModelOnly) const
{
    return m_Objects.FindFirst([&](MapObject* object) { return SceneObjectsCovers(object, tile, withModelOnly); });
}

// For two matches A and B on a tile, in list order, the plain query gives A. With preferPickedUp
// the one held by build mode wins, and if neither is held the result is the last match, B.
MapObject* SceneGame::GetObjectAtByType(const Symbol& type, const Tile& tile, bool preferPickedUp) const
{
    auto covers = [&](MapObject* object) { return object->IsType(type) && object->ContainsTile(tile); };
    if (!preferPickedUp)
        return m_Objects.FindFirst(covers);
    MapObject* last = nullptr;
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects()) {
        if (!covers(object.get()))
            continue;
        if (object->IsOccupiedByBuildMode())
            return object.get();
        last = object.get();
    }
    return last;
}

bool SceneGame::IsObjectAt(const Symbol& type, const ScenePoint3& point, bool byFootprint) const
{
    const Tile tile = WorldToTile(point);
    return m_Objects.FindFirst([&](MapObject* object) {
        if (!object->IsType(type))
            return false;
        // By footprint, any tile the object covers will do; otherwise only the tile of its
        // position counts, so the second tile of a wide object gives false.
        return byFootprint ? object->ContainsTile(tile) : WorldToTile(object->GetPos()) == tile;
    }) != nullptr;
}

// One shared bit is enough. Flags of 0 match nothing here, whereas GetObjectsWithFlagsAt takes 0
// as no filter.
MapObject* SceneGame::FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const
{
    return m_Objects.FindFirst(
        [&](MapObject* object) { return (object->GetObjectFlags() & flags) != 0 && object->ContainsTile(tile); });
}

void SceneGame::GetObjectsWithFlagsAt(const Tile& tile, uint32_t objectFlags, int32_t footprintFlags,
                                      std::vector<MapObject*>& out, bool withModelOnly) const
{
    out.clear();
    m_Objects.Collect(
        [&](MapObject* object) {
            // All three tests must hold, but within a mask any one bit is enough: a mask of 6
            // accepts an object whose flags are 2. A mask of 0 switches its test off.
            return SceneObjectsCovers(object, tile, withModelOnly)
                && (objectFlags == 0 || (object->GetObjectFlags() & objectFlags) != 0)
                && (footprintFlags == 0 || (object->GetFootprintFlag() & footprintFlags) != 0);
        },
        out);
}

MapObject* SceneGame::FindObjectBySaveID(int32_t saveId, bool) const
{
    // Objects never saved report 0: asking for 0 names none of them.
    if (saveId <= 0)
        return nullptr;
    if (MapObject* object = m_Objects.FindFirst(
            [saveId](MapObject* candidate) { return candidate->GetRecord().GetSaveIDIfExists() == saveId; }))
        return object;
    // People may be in the map without being on the object list, so they are searched second; a
    // listed object with the same id wins.
    return m_Zebs.FindFirst([saveId](ZebObject* zeb) { return zeb->GetRecord().GetSaveIDIfExists() == saveId; });
}

MapObject* SceneGame::FindClosestObjectWithAction(const ScenePoint3& point, const Symbol& kind) const
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    // The player's own person is left out of the search below. Without a save this is null, which
    // excludes nobody.
    const MapObject* player = save ? m_Zebs.Get(save->GetPlayerZeb()) : nullptr;
    return m_Objects.FindNearest(
        [&](MapObject* object) {
            if (object == player)
                return false;
            return ObjectHasActionOfKind(object, kind);
        },
        [&point](MapObject* object) { return SceneObjectsDistanceSquared(object->GetPos(), point); });
}

// Goes by the save's occupants, not by who stands on the lot. Without a save the answer is false.
bool SceneGame::HouseContainsChildren(const Symbol& houseId) const
{
    const std::shared_ptr<SaveGame> save = GetClockSaveGame();
    if (!save)
        return false;
    for (const Symbol& id : save->GetOccupantsOfHouse(houseId)) {
        // An occupant without a live object (one that was never made, or
        // one made later that is not in the map) cannot be a child here.
        ZebObject* zeb = m_Zebs.Get(id);
        if (zeb == nullptr)
            continue;
        if (zeb->IsType(Symbol(OBJECT_TODDLER)) || zeb->IsType(Symbol(OBJECT_INFANT)))
            return true;
    }
    return false;
}

// Reaches the objects listed at this moment; one added later is not given the volume by this call.
void SceneGame::SetMapObjectsVolume(float volume)
{
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects())
        object->SetSoundVolume(volume);
}

void SceneGame::RefreshConsumableContainers()
{
    // Built once for the whole loop, not anew for each object.
    const Symbol type(OBJECT_ABSTRACT_CONSUMABLE_CONTAINER);
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects()) {
        if (object->IsType(type))
            object->ConsumableContainerRefresh();
    }
}

void SceneGame::RefreshCotIconVisibility()
{
    const Symbol type(OBJECT_ABSTRACT_COT);
    for (const qf::Ref<MapObject>& object : m_Objects.GetObjects()) {
        if (object->IsType(type))
            object->SetupCot();
    }
}

// The world's cached paths go first and the people second, so nobody is told to drop a route while
// the old cache still stands. Only active people are told.
void SceneGame::InvalidatePathfinding()
{
    if (m_ZebWorld != nullptr)
        m_ZebWorld->InvalidatePathCache();
    for (const auto& [id, zeb] : m_Zebs.GetActive()) {
        if (zeb != nullptr)
            zeb->InvalidatePathfinding();
    }
}

// Always returns a description: an unknown type, or one without usable extra data, is read from an
// empty object and then gets the fallbacks below.
MAZDescription SceneGame::GetMAZDescriptionFromType(const Symbol& type) const
{
    MAZDescription description;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* objectType = factory != nullptr ? factory->GetObjectType(type) : nullptr;
    const serialization::Object data =
        objectType != nullptr && objectType->IsExtraDataUsable() ? objectType->m_Extra.GetObject("description")
                                                                 : serialization::Object();
    MAZDescription::Deserialize(description, data, -1);
    if (description.m_Age == Symbol())
        description.m_Age = MAZDescription::AgeDog;
    // A single eye entry serves for both eyes. If the left one is missing too, both stay empty.
    if (description.m_RightEye == Symbol())
        description.m_RightEye = description.m_LeftEye;
    return description;
}

} // namespace qf::app
