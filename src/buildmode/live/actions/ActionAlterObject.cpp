// Finding, creating and destroying the placed objects that build mode's
// edits act on.
#include "buildmode/live/actions/ActionAlterObject.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"
#include "game/ISceneGame.h"
#include "house/live/House.h"
#include "people/IZebObject.h"
#include "qf/RefCounted.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
// Gives the object edits their shared steps. FindObject scans the edited scene for a match,
// CreateObject makes a record, then an object, and offers it to the house, and DestroyObject takes
// record and house entry away again. The house's answer becomes the object's valid or invalid
// mark; for a sub-action it goes through SetValidStateForSubAction, which may destroy what was
// just made. Lookups and the change counter use the scene from EditedScene, while creation uses
// m_Scene.
IPlacedObjectScene* ActionAlterObject::EditedScene(const BuildMode* buildMode)
{
    return BuildMode::PlacedObjectSceneOf(buildMode);
}

ActionAlterObject::ActionAlterObject(BuildMode* buildMode) : Action(buildMode)
{
    // The controller's scene is the one being edited; the engine's is only a
    // fallback for a controller without one.
    if (m_BuildMode && m_BuildMode->GetScene())
        m_Scene = m_BuildMode->GetScene();
}

ActionAlterObject::~ActionAlterObject() = default;

void ActionAlterObject::OnObjectAlteredInScene()
{
    if (IPlacedObjectScene* scene = EditedScene(m_BuildMode))
        scene->RaiseObjectChangeCounter();
}

// Visits the whole scene without stopping at the first match, since the last match and the first
// invalid one may come later. With matches A, B and C of which only B is marked invalid, a plain
// search gives A and a `preferInvalid` search gives B; with none marked, the latter gives C.
MapObject* ActionAlterObject::FindObject(const Symbol& type, const Tile& tile, int32_t facing,
                                         bool preferInvalid) const
{
    const IPlacedObjectScene* scene = EditedScene(m_BuildMode);
    if (scene == nullptr)
        return nullptr;
    MapObject* first = nullptr;
    MapObject* last = nullptr;
    MapObject* firstInvalid = nullptr;
    scene->VisitMapObjects([&](MapObject& object) {
        if (object.GetFacing() != facing || !object.IsType(type) || WorldToTile(object.GetPos()) != tile)
            return;
        if (first == nullptr)
            first = &object;
        last = &object;
        if (firstInvalid == nullptr && object.GetRuntimeFlag(BuildMode::kFlagInvalidPlacement))
            firstInvalid = &object;
    });
    if (!preferInvalid)
        return first;
    return firstInvalid != nullptr ? firstInvalid : last;
}

// Null means either that nothing could be made or that a sub-action's object was refused and is
// already destroyed. `valid` is cleared first, so the early returns leave it defined.
MapObject* ActionAlterObject::CreateObject(const Symbol& type, const Tile& tile, int32_t facing, bool isSubAction,
                                           bool wasValid, bool wasInvalid, bool& valid)
{
    valid = false;
    if (m_Scene == nullptr)
        return nullptr;
    const Vectormath::Aos::Point3 point = TileToWorld(tile);
    MapObject* object = nullptr;
    // The scene makes the pool cleaner without a record from here, so m_World is needed only in
    // the other branch.
    if (type == SYMBOL_OBJECT_POOL_CLEANER) {
        object = m_Scene->AddPoolCleaner(point, facing);
    } else {
        if (m_World == nullptr)
            return nullptr;
        ObjectRecord record = m_World->AddObject(type, point, facing);
        object = m_Scene->CreateObjectOnWorldTile(type, tile, facing, Symbol(), record, false);
        // A type that makes no object must not leave its record behind.
        if (object == nullptr)
            m_World->RemoveObject(record);
    }
    if (object == nullptr)
        return nullptr;

    // Facing, centring and repair come before the house is asked, so that it judges the object as
    // it will stand.
    object->SetFacingDir(facing);
    object->CenterObject();
    object->SetInView(true);
    object->UpdateModel();
    object->CheckAndRepairState();
    // Without a house nothing can accept the object, so it counts as not fitting.
    valid = m_House != nullptr && m_House->AddObject(object);

    // An edit of its own keeps an object that does not fit and marks it invalid; only a
    // sub-action's object can be destroyed for it.
    if (!isSubAction) {
        if (m_BuildMode)
            m_BuildMode->SetValidState(object, valid);
        else
            BuildMode::SetValidStateInternal(object, valid, !valid);
        return object;
    }
    return SetValidStateForSubAction(object, valid, wasValid, wasInvalid) ? object : nullptr;
}

// With `valid` false, an object is kept only for `wasValid` false and `wasInvalid` true. One that
// carried neither mark is destroyed, just like one that was valid.
bool ActionAlterObject::SetValidStateForSubAction(MapObject* object, bool valid, bool wasValid, bool wasInvalid)
{
    if (object == nullptr)
        return false;
    // An object that fits, or one that already stood invalid when the edit
    // began, stays as it is; anything else the edit would newly break goes.
    if (valid || (!wasValid && wasInvalid)) {
        // Both marks are cleared, so a kept object is shown neither as valid nor as invalid.
        BuildMode::SetValidStateInternal(object, false, false);
        return true;
    }
    // Keeps the object alive until this method returns; after false the caller must not use its
    // pointer. An object with a count of zero gets no reference, as releasing it would bring the
    // count back to zero here.
    const qf::Ref<MapObject> hold(object->GetRefCount() > 0 ? object : nullptr);
    DestroyObject(object, false);
    return false;
}

void ActionAlterObject::DestroyObject(MapObject* object, bool keepInstance)
{
    if (object == nullptr)
        return;
    // The scene's list may hold the last reference to the object.
    const qf::Ref<MapObject> hold(object->GetRefCount() > 0 ? object : nullptr);
    // The record is reached through the object, so it has to go before the object is destroyed.
    if (m_World)
        m_World->RemoveObject(object->GetRecord());
    if (m_House)
        m_House->RemoveObject(object);
    // The caller goes on using a kept instance, so it loses only its record and its place in the
    // house.
    if (keepInstance) {
        OnObjectAlteredInScene();
        return;
    }
    // A person leaves through the scene's KillZeb instead of Destroy, and is first looked up by
    // the object's ID.
    if (object->HasObjectFlag(MapObject::ObjectZeb)) {
        IZebObject* zeb = IZebObject::Find(object->GetID());
        if (m_Scene && zeb)
            m_Scene->KillZeb(zeb->ToZebObject());
        return;
    }
    object->Destroy();
}

void ActionAlterObject::PlayBuildSound(const Symbol& sound)
{
    // Build mode's sounds are interface sounds: they have no position.
    sound::GameSoundManager::GetInstance().PlaySound(sound, Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
}

void ActionAlterObject::RequestLayerRefresh() const
{
    if (BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr)
        layer->m_RefreshPending = true;
}

// Does nothing when there is no current save.
void ActionAlterObject::AdjustInventory(const Symbol& type, int delta)
{
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetInventory().AdjustQuantity(type, delta);
}

} // namespace qf::app
