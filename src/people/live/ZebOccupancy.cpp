// How a person claims the spots of the objects it uses (interest points,
// through occupancy locks), picks up, carries and puts down a small object,
// and the per-frame states of waiting for a spot and of following another
// person's animation.
#include "people/live/ZebOccupancy.h"

#include "people/live/ZebObject.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"

#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "symbols/ZebSymbol.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qf::app {

namespace {

// Waiting for a free spot gives up after this long in the state.
constexpr int32_t kOccupancyGetOccupiedWaitMs = 60000;

// The value of an action's "extra" setting, inherited from its parents.
template <class T>
T OccupancyActionExtra(const Action* action, const char* key, const T& fallback)
{
    // A person without an action gets the fallback, so callers can ask without checking the action
    // first. SetOccupied then sees no restriction and keeps the caller's checkWalkable.
    if (!action)
        return fallback;
    const serialization::Object extra = action->FindExtraWithKey(key);
    return extra.IsValid() ? extra.Get<T>(key, fallback) : fallback;
}

// The square root is left out because the result is only compared with other squared distances.
// Height counts as well as the ground plane.
float OccupancyDistanceSquared(const Vectormath::Aos::Point3& a, const Vectormath::Aos::Point3& b)
{
    const float dx = a.getX() - b.getX();
    const float dy = a.getY() - b.getY();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dy * dy + dz * dz;
}

// The group under which a carried object's node hangs: a pet's mouth, anyone
// else's right hand; null when the model has none.
::m3g::Group* OccupancyCarryAttachmentPoint(const ZebObject& person)
{
    Model* model = person.GetModel();
    if (!model)
        return nullptr;
    ::m3g::Node* point = person.IsType(Symbol(OBJECT_ABSTRACT_PET))
                             ? model->GetLocator(int(Symbol(USERID_DOG_MOUTH)))
                             : MeshUtil::FindFirstLocator(model->GetNode(), Symbol("J_right_wrist"));
    return point ? ::m3g::m3g_cast<::m3g::Group>(point) : nullptr;
}

// Only small objects a dog can fetch hang in a hand or a mouth.
::m3g::Group* OccupancyCarriedModelGroup(const MapObject* object)
{
    // Attaching and detaching both go through this test, so an object that fails it can still be
    // held by the carry lock while its node stays where it is.
    if (!object || !object->IsType(Symbol(OBJECT_ABSTRACT_DOG_PICKUP)) || !object->GetModel())
        return nullptr;
    ::m3g::Node* root = object->GetModel()->GetNode();
    return root ? ::m3g::m3g_cast<::m3g::Group>(root) : nullptr;
}

// Moves the first child of `from` to the end of `to`, kept alive between.
void OccupancyMoveFirstChild(::m3g::Group& from, ::m3g::Group& to)
{
    if (from.GetChildCount() == 0)
        return;
    // A scene graph node can have just one parent, so it must be orphaned before it is added to
    // `to`. Orphaning may drop the last reference from the graph, and this counted pointer keeps
    // the node from being freed before AddChild takes it.
    const midp::ReferenceCountedPointer<::m3g::Node> node(from.GetChild(0));
    ModelManager::OrphanNode(node.get());
    to.AddChild(node.get());
}

} // namespace

// Settles the wanted slot, then looks for a lock the person already has, then tries the exact
// slot, and last falls back to the closest spot. True means the person may use the object; it does
// not always mean that a new lock was added.
bool ZebOccupancy::SetOccupied(MapObject* object, int slot, bool checkWalkable)
{
    const Action* action = m_Person.GetAction();
    const Symbol restriction = OccupancyActionExtra<Symbol>(action, "restrict_ip_type", Symbol());
    // The slot found for the restriction replaces whatever the caller passed. It is looked up on
    // the target of the current action, and a result of -1 skips the direct capture further down.
    if (MapObject* target = m_Person.GetZebActionArg1(); target && int(restriction) != 0)
        slot = target->GetInterestPointWithType(restriction);
    // The action's setting wins over the caller's true, which also changes how a lock already held
    // is judged below.
    if (OccupancyActionExtra<bool>(action, "ignore_nonwalkable_dest", false))
        checkWalkable = false;
    if (!object)
        return false;

    const OccupiedLock* held = nullptr;
    for (const OccupiedLock& lock : m_Person.m_OccupiedObjects) {
        if (lock.m_Object == object) {
            held = &lock;
            break;
        }
    }
    // The posture lock is kept apart from the list, so it needs its own test. Without it a person
    // sitting on an object would try to capture a second spot there.
    if (!held && m_Person.m_PostureLock.m_Valid && m_Person.m_PostureLock.m_Object == object)
        held = &m_Person.m_PostureLock;
    if (held) {
        // An existing lock is enough here, so repeated calls add no duplicate to the list.
        if (!checkWalkable)
            return true;
        // A negative slot names no interest point, so there is nothing whose suitability could be
        // tested.
        if (held->m_Slot < 0)
            return false;
        const ObjectFactory* types = ObjectFactory::GetInstance();
        const ObjectType* restrictionType =
            types && int(restriction) != 0 ? types->GetObjectType(restriction) : nullptr;
        // A held spot is tested again on every call, because having the lock does not prove that
        // the point still suits the person. The lock is kept even when the answer is false.
        return object->IsInterestPointAppropriate(held->m_Slot, true, static_cast<const IZebObject*>(&m_Person),
                                                  restrictionType, false);
    }

    OccupiedLock lock;
    // A slot of -1 means no preference. If slot 2 is asked for and its capture fails, the search
    // below may still deliver another spot on the same object.
    bool taken = slot != -1 && object->OccupiedCapture(slot, &m_Person, lock);
    if (!taken)
        taken = GetClosestOccupiedLock(object, lock, checkWalkable);
    if (!taken)
        return false;
    // A capture the object grants because the person already holds it
    // elsewhere (its carry lock) fills no new lock.
    if (lock.m_Valid)
        m_Person.m_OccupiedObjects.push_back(lock);
    return true;
}

// Picks one point and makes one capture attempt on it; if that capture fails, no second point is
// tried. On success the lock is filled for the caller, who decides where it is stored.
bool ZebOccupancy::GetClosestOccupiedLock(MapObject* object, OccupiedLock& lock, bool appropriate)
{
    if (!object || !object->CanOccupy())
        return false;
    // An object with this flag can be captured without a particular point, using slot -1. It is
    // the last resort in the suitable-point search and the direct route otherwise.
    const bool anyNumber = object->HasObjectFlag(MapObject::OccupiedNever);
    if (appropriate) {
        const int point = object->GetAppropriateInterestPoint(m_Person.GetPos(), true,
                                                              static_cast<const IZebObject*>(&m_Person),
                                                              m_Person.GetTypeDefinition());
        if (point != -1)
            return object->OccupiedCapture(point, &m_Person, lock);
    } else if (!anyNumber) {
        int closest = -1;
        float closestDistance = std::numeric_limits<float>::max();
        for (int index = 0; index < object->GetInterestPointCount(); ++index) {
            if (object->IsOccupied(index))
                continue;
            const float distance = OccupancyDistanceSquared(object->GetInterestPoint(index), m_Person.GetPos());
            // The strict comparison lets the lower index win a tie: free points with squared
            // distances 9, 4 and 4 give index 1. Occupied points were skipped above, so `closest`
            // stays -1 when none is free.
            if (closest == -1 || distance < closestDistance) {
                closest = index;
                closestDistance = distance;
            }
        }
        if (closest != -1)
            return object->OccupiedCapture(closest, &m_Person, lock);
    }
    return anyNumber && object->OccupiedCapture(-1, &m_Person, lock);
}

// Serves the single-object locks, posture and carry. Afterwards the object is recorded in `lock`
// and no longer in the general list, so ReleaseOccupiedObjects does not give it up.
bool ZebOccupancy::OccupySpecialObject(OccupiedLock& lock, MapObject* object, bool appropriate)
{
    // This refusal comes before the old lock is touched, so the person keeps what it held.
    if (!object || object->IsOccupiedByBuildMode())
        return false;
    if (lock.m_Valid) {
        if (lock.m_Object == object)
            return true;
        // The previous object is given up before the new one is secured. If the capture at the end
        // fails, the lock is left empty and does not return to the old object.
        if (lock.m_Object)
            lock.m_Object->OccupiedRelease(lock);
        lock.Reset();
    }
    std::vector<OccupiedLock>& locks = m_Person.m_OccupiedObjects;
    const auto held = std::find_if(locks.begin(), locks.end(),
                                   [object](const OccupiedLock& candidate) { return candidate.m_Object == object; });
    if (held != locks.end()) {
        // The lock is moved, not released and captured again, so nobody else can take the spot in
        // between. It must be copied before the erase, which invalidates the iterator.
        lock = *held;
        locks.erase(held);
        return true;
    }
    return GetClosestOccupiedLock(object, lock, appropriate);
}

bool ZebOccupancy::OccupyPostureObject(MapObject* object, bool appropriate)
{
    return OccupySpecialObject(m_Person.m_PostureLock, object, appropriate);
}

void ZebOccupancy::OccupyCarryObject(MapObject* object)
{
    if (!object)
        return;
    const OccupiedLock& carry = m_Person.m_CarryLock;
    // HasOccupied looks at the list and the posture lock but not at the carry lock, hence the
    // second test. An object this person already holds passes even when CanOccupy refuses.
    const bool heldByMe = m_Person.HasOccupied(object) || (carry.m_Valid && carry.m_Object == object);
    if (!object->CanOccupy() && !heldByMe)
        return;
    // Nothing about the object's footprint, animation or node has changed yet, so a failure only
    // has to end the phase.
    if (!OccupySpecialObject(m_Person.m_CarryLock, object, false)) {
        m_Person.FailZebPhase(false);
        return;
    }
    const Symbol carryAnim(m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET)) ? Symbol(ANIM_IN_MOUTH)
                                                                         : Symbol(ANIM_IN_ZEB_HAND_PICKUP_PUTDOWN));
    // A carried object no longer stands on the ground. ReleaseCarryObject applies the footprint
    // again once the object has been put down.
    object->ApplyFootprint(false);
    if (object->GetModel()) {
        // The looping flag is cleared and the carry pose applied with a zero-length update while
        // the node still hangs under the object's own model. The attach follows as the last step.
        object->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        object->SetAnim3D(carryAnim, false);
        object->UpdateModel();
        object->UpdateAnim3D(0);
    }
    AttachCarryObject(object);
}

void ZebOccupancy::ReleasePostureObject()
{
    OccupiedLock& posture = m_Person.m_PostureLock;
    // OccupiedRelease reads the lock, so the reset has to follow it. A second call finds the lock
    // invalid and releases nothing.
    if (posture.m_Valid && posture.m_Object)
        posture.m_Object->OccupiedRelease(posture);
    posture.Reset();
}

void ZebOccupancy::ReleaseOccupiedObject(MapObject* object)
{
    std::vector<OccupiedLock>& locks = m_Person.m_OccupiedObjects;
    const auto held = std::find_if(locks.begin(), locks.end(),
                                   [object](const OccupiedLock& lock) { return lock.m_Object == object; });
    // Only the general list is searched. Objects held by the posture or carry lock have their own
    // release methods and are left alone here.
    if (held == locks.end())
        return;
    if (held->m_Object)
        held->m_Object->OccupiedRelease(*held);
    // The entry is erased last because OccupiedRelease was given a reference into the vector.
    locks.erase(held);
}

void ZebOccupancy::ReleaseOccupiedObjects()
{
    // The list is cleared only after the loop, since each release refers to an entry in it. The
    // posture and carry locks survive this call.
    for (const OccupiedLock& lock : m_Person.m_OccupiedObjects) {
        if (lock.m_Object)
            lock.m_Object->OccupiedRelease(lock);
    }
    m_Person.m_OccupiedObjects.clear();
}

void ZebOccupancy::ReleaseCarryObject(const Symbol& animation)
{
    OccupiedLock& carry = m_Person.m_CarryLock;
    if (!carry.m_Valid)
        return;
    if (MapObject* object = carry.m_Object) {
        // The node goes back under the object's own model first, so the moves and the animation
        // below act on a complete object again.
        DetachCarryObject(object);
        object->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        // Only dogs get a new drop position. People and other pets leave the object at its current
        // position.
        if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG))) {
            // A dog drops it in front of its nose, turned back towards itself.
            const int rotation = Facing::ClosestRotationTo90(int(std::lround(m_Person.GetFacingAngle())));
            const int facing = Facing::ReverseFacing(Facing::RotationToFacing(rotation));
            object->Reposition(m_Person.GetWalkablePositionInFront(1), facing);
        }
        const ZebWorld* world = m_Person.GetZebWorld();
        // Read after the dog's reposition, so the tile is the one where the object was dropped. On
        // a tile that is not walkable this step leaves the record unchanged.
        const Tile tile = object->GetTilePosition();
        if (world && world->IsWorldTileWalkable(tile))
            object->GetRecord().SetPosition(tile);
        // Applied after the position is settled, so that the footprint covers the final place and
        // not the one where the object was picked up.
        object->ApplyFootprint(true);
        object->OccupiedRelease(carry);
        object->SetAnim3D(animation, false);
    }
    carry.Reset();
}

void ZebOccupancy::AttachCarryObject(MapObject* object)
{
    ::m3g::Group* carried = OccupancyCarriedModelGroup(object);
    ::m3g::Group* point = carried ? OccupancyCarryAttachmentPoint(m_Person) : nullptr;
    // Only the first child of the model's root moves. The root stays with the object, so
    // DetachCarryObject has a group to put the child back into.
    if (point)
        OccupancyMoveFirstChild(*carried, *point);
}

void ZebOccupancy::DetachCarryObject(MapObject* object)
{
    ::m3g::Group* carried = OccupancyCarriedModelGroup(object);
    ::m3g::Group* point = carried ? OccupancyCarryAttachmentPoint(m_Person) : nullptr;
    // The reverse of the attach. It takes the first child of the hand or mouth, so it relies on
    // the carried node being first there.
    if (point)
        OccupancyMoveFirstChild(*point, *carried);
}

// Returns a copy, so changing the result does not change the person's lock. The list comes before
// the posture lock, the carry lock is not consulted, and an object that is not found gives a
// default lock.
OccupiedLock ZebOccupancy::GetOccupiedObject(const MapObject* object) const
{
    for (const OccupiedLock& lock : m_Person.m_OccupiedObjects) {
        if (lock.m_Object == object)
            return lock;
    }
    if (object && m_Person.m_PostureLock.m_Object == object)
        return m_Person.m_PostureLock;
    return OccupiedLock();
}

bool ZebOccupancy::HasOccupied(const MapObject* object) const
{
    for (const OccupiedLock& lock : m_Person.m_OccupiedObjects) {
        if (lock.m_Object == object)
            return true;
    }
    const OccupiedLock& posture = m_Person.m_PostureLock;
    // A null object never matches the posture lock, even when that lock has no object.
    return object && posture.m_Valid && posture.m_Object == object;
}

void ZebOccupancy::SetSupportNode(const Symbol& locator)
{
    Model* model = m_Person.GetModel();
    Model* support = model ? model->GetSupportModel() : nullptr;
    if (support && support->GetNode())
        model->AttachUnderLocator(support->GetNode(), locator);
}

void ZebOccupancy::SetupSwingSupportModels(const Symbol& first, const Symbol& second)
{
    ZebObject* partner = m_Person.GetZebActionArg1ZebObject();
    // The partner must itself be acting on something; otherwise the pair is not set up and nothing
    // changes.
    if (!partner || !partner->GetZebActionArg1())
        return;
    const ActionData* entry = m_Person.GetCurrentActionData();
    ISceneGame* scene = m_Person.GetScene();
    MapObject* swing = nullptr;
    // A positive save id is tried first. The name in m_Arg4 is used only when that finds no
    // object.
    if (scene && entry->m_Arg6 > 0)
        swing = scene->FindObjectBySaveID(entry->m_Arg6, false);
    if (!swing && scene && int(entry->m_Arg4) != 0)
        swing = dynamic_cast<MapObject*>(scene->GetZeb(entry->m_Arg4));
    if (!swing)
        return;
    // One of the two is moved by the support model and the other controls it. The roles follow
    // from which of them is doing the support action, so either person can run this setup.
    const bool selfSupports = m_Person.IsDoingSupportAction();
    ZebObject* supporter = selfSupports ? &m_Person : partner;
    ZebObject* controller = selfSupports ? partner : &m_Person;
    // The two seats of the swing: each person's side follows this person's.
    const bool firstSeat = GetOccupiedObject(swing).m_Slot == 0;
    // The seat is known for this person only. In slot 0 and supporting, it uses `first`; in slot 0
    // with the partner supporting, the partner sits opposite and uses `second`. In the other slot
    // the two results swap.
    const Symbol node = selfSupports == firstSeat ? first : second;
    supporter->SetSupportModel(swing->GetModel(), node, Model::SUPPORT_END_END, Model::SUPPORT_ON_END_APART);
    supporter->m_SupportController = controller;
    // The state changes last, after the support model and controller are in place for the
    // supporter.
    supporter->ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
}

void ZebOccupancy::ZebUpdateGetOccupied(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    MapObject* target = m_Person.GetZebActionArg1();
    // The limit is inclusive: at 60000 ms the person still tries, at 60001 ms the phase fails. A
    // missing target fails at once.
    if (m_Person.m_TimeInState <= kOccupancyGetOccupiedWaitMs && target) {
        // Tried again every frame with no preferred slot. Success starts the walk; a failure
        // either skips to the next phase, when the action allows errors, or leaves the state
        // unchanged so that the wait goes on.
        if (SetOccupied(target, -1, true))
            m_Person.BeginZebPhase(Phase(Symbol(PHASE_WALK)));
        else if (m_Person.OnErrorResumeNextEnabled())
            m_Person.ContinueNextPhaseDoLoop(false);
        return;
    }
    m_Person.FailZebPhase(false);
}

void ZebOccupancy::ZebUpdateSupport(int frameMS)
{
    ZebObject* partner = m_Person.GetZebActionArg1ZebObject();
    const ActionData* entry = m_Person.GetCurrentActionData();
    ISceneGame* scene = m_Person.GetScene();
    // The person named by the action data stands in only when the action has no person as its
    // target, and counts only while active.
    if (!partner && entry && scene && int(entry->m_Arg4) != 0) {
        ZebObject* named = dynamic_cast<ZebObject*>(scene->GetZeb(entry->m_Arg4));
        partner = named && named->IsActive() ? named : nullptr;
    }

    Model* model = m_Person.GetModel();
    if (model && model->GetSupportModel()) {
        // The support model drives the animation; only the effects move.
        m_Person.UpdateParticleFX(frameMS);
    } else {
        // With the loop bit cleared the clip can run to its end, which the partner's dance check
        // below waits for. The other state bits are kept.
        if (AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr)
            player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
        m_Person.UpdateAnim3D(frameMS);
    }

    if (partner) {
        // During a dance, the end of this person's clip is the cue for the partner to pick its
        // next random animation.
        if ((!m_Person.IsAnimating3D() || m_Person.IsNearEndOfAnim()) &&
            partner->GetCurrentActionID() == Symbol(ACTION_CONVERSATION_DANCE))
            partner->SetRandomAnim();
        // An idle partner offers nothing more to follow, so the phase ends.
        if (partner->IsIdle())
            m_Person.FailZebPhase(false);
        return;
    }
    const ZebObject* supported = nullptr;
    // Without a partner the state goes on only while there is somebody to support or somebody
    // interacting with this person. An inactive person reads its target from the serialized
    // action.
    if (m_Person.IsDoingSupportAction())
        supported = m_Person.IsActive() ? m_Person.GetZebActionArg1ZebObject() : m_Person.GetSerializedActionArg1Zeb();
    if (!supported && !m_Person.FindZebInteractingWithMe())
        m_Person.FailZebPhase(false);
}

// ---- The person's occupancy operations ----

bool ZebObject::SetOccupied(MapObject* object, int slot, bool checkWalkable)
{
    // These methods only forward to the helper, which works on this person's own locks through
    // m_Person. The helper also calls some of them back, such as HasOccupied from
    // OccupyCarryObject, so m_Occupancy must exist before any is used.
    return m_Occupancy->SetOccupied(object, slot, checkWalkable);
}
bool ZebObject::OccupySpecialObject(OccupiedLock& lock, MapObject* object, bool appropriate)
{
    return m_Occupancy->OccupySpecialObject(lock, object, appropriate);
}
bool ZebObject::OccupyPostureObject(MapObject* object, bool appropriate)
{
    return m_Occupancy->OccupyPostureObject(object, appropriate);
}
void ZebObject::OccupyCarryObject(MapObject* object) { m_Occupancy->OccupyCarryObject(object); }
void ZebObject::ReleasePostureObject() { m_Occupancy->ReleasePostureObject(); }
void ZebObject::ReleaseOccupiedObject(MapObject* object) { m_Occupancy->ReleaseOccupiedObject(object); }
void ZebObject::ReleaseOccupiedObjects() { m_Occupancy->ReleaseOccupiedObjects(); }
void ZebObject::ReleaseCarryObject(const Symbol& animation) { m_Occupancy->ReleaseCarryObject(animation); }
OccupiedLock ZebObject::GetOccupiedObject(const MapObject* object) const
{
    return m_Occupancy->GetOccupiedObject(object);
}
bool ZebObject::HasOccupied(const MapObject* object) const { return m_Occupancy->HasOccupied(object); }
void ZebObject::SetSupportNode(const Symbol& locator) { m_Occupancy->SetSupportNode(locator); }
void ZebObject::SetupSwingSupportModels(const Symbol& first, const Symbol& second)
{
    m_Occupancy->SetupSwingSupportModels(first, second);
}
void ZebObject::ZebUpdateGetOccupied(int frameMS) { m_Occupancy->ZebUpdateGetOccupied(frameMS); }
void ZebObject::ZebUpdateSupport(int frameMS) { m_Occupancy->ZebUpdateSupport(frameMS); }

} // namespace qf::app
