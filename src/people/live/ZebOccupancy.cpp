// How a person claims the spots of the objects it uses (interest points,
// through occupancy locks), picks up, carries and puts down a small object,
// and the per-frame states of waiting for a spot, following another
// person's animation and tending the bar.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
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

namespace qf::app {

namespace {

// Waiting for a free spot gives up after this long in the state.
constexpr int32_t kOccupancyGetOccupiedWaitMs = 60000;

// The value of an action's "extra" setting, inherited from its parents.
template <class T>
T OccupancyActionExtra(const Action* action, const char* key, const T& fallback)
{
    if (!action)
        return fallback;
    const serialization::Object extra = action->FindExtraWithKey(key);
    return extra.IsValid() ? extra.Get<T>(key, fallback) : fallback;
}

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
    const midp::ReferenceCountedPointer<::m3g::Node> node(from.GetChild(0));
    ModelManager::OrphanNode(node.get());
    to.AddChild(node.get());
}

} // namespace

bool ZebObject::SetOccupied(MapObject* object, int slot, bool checkWalkable)
{
    const Action* action = GetAction();
    const Symbol restriction = OccupancyActionExtra<Symbol>(action, "restrict_ip_type", Symbol());
    if (MapObject* target = GetZebActionArg1(); target && int(restriction) != 0)
        slot = target->GetInterestPointWithType(restriction);
    if (OccupancyActionExtra<bool>(action, "ignore_nonwalkable_dest", false))
        checkWalkable = false;
    if (!object)
        return false;

    const OccupiedLock* held = nullptr;
    for (const OccupiedLock& lock : m_OccupiedObjects) {
        if (lock.m_Object == object) {
            held = &lock;
            break;
        }
    }
    if (!held && m_PostureLock.m_Valid && m_PostureLock.m_Object == object)
        held = &m_PostureLock;
    if (held) {
        if (!checkWalkable)
            return true;
        if (held->m_Slot < 0)
            return false;
        const ObjectFactory* types = ObjectFactory::GetInstance();
        const ObjectType* restrictionType =
            types && int(restriction) != 0 ? types->GetObjectType(restriction) : nullptr;
        return object->IsInterestPointAppropriate(held->m_Slot, true, static_cast<const IZebObject*>(this),
                                                  restrictionType, false);
    }

    OccupiedLock lock;
    bool taken = slot != -1 && object->OccupiedCapture(slot, this, lock);
    if (!taken)
        taken = GetClosestOccupiedLock(object, lock, checkWalkable);
    if (!taken)
        return false;
    // A capture the object grants because the person already holds it
    // elsewhere (its carry lock) fills no new lock.
    if (lock.m_Valid)
        m_OccupiedObjects.push_back(lock);
    return true;
}

bool ZebObject::GetClosestOccupiedLock(MapObject* object, OccupiedLock& lock, bool appropriate)
{
    if (!object || !object->CanOccupy())
        return false;
    const bool anyNumber = object->HasObjectFlag(OccupiedNever);
    if (appropriate) {
        const int point =
            object->GetAppropriateInterestPoint(GetPos(), true, static_cast<const IZebObject*>(this), GetTypeDefinition());
        if (point != -1)
            return object->OccupiedCapture(point, this, lock);
    } else if (!anyNumber) {
        int closest = -1;
        float closestDistance = std::numeric_limits<float>::max();
        for (int index = 0; index < object->GetInterestPointCount(); ++index) {
            if (object->IsOccupied(index))
                continue;
            const float distance = OccupancyDistanceSquared(object->GetInterestPoint(index), GetPos());
            if (closest == -1 || distance < closestDistance) {
                closest = index;
                closestDistance = distance;
            }
        }
        if (closest != -1)
            return object->OccupiedCapture(closest, this, lock);
    }
    return anyNumber && object->OccupiedCapture(-1, this, lock);
}

bool ZebObject::OccupySpecialObject(OccupiedLock& lock, MapObject* object, bool appropriate)
{
    if (!object || object->IsOccupiedByBuildMode())
        return false;
    if (lock.m_Valid) {
        if (lock.m_Object == object)
            return true;
        if (lock.m_Object)
            lock.m_Object->OccupiedRelease(lock);
        lock.Reset();
    }
    const auto held = std::find_if(m_OccupiedObjects.begin(), m_OccupiedObjects.end(),
                                   [object](const OccupiedLock& candidate) { return candidate.m_Object == object; });
    if (held != m_OccupiedObjects.end()) {
        lock = *held;
        m_OccupiedObjects.erase(held);
        return true;
    }
    return GetClosestOccupiedLock(object, lock, appropriate);
}

bool ZebObject::OccupyPostureObject(MapObject* object, bool appropriate)
{
    return OccupySpecialObject(m_PostureLock, object, appropriate);
}

void ZebObject::OccupyCarryObject(MapObject* object)
{
    if (!object)
        return;
    const bool heldByMe = HasOccupied(object) || (m_CarryLock.m_Valid && m_CarryLock.m_Object == object);
    if (!object->CanOccupy() && !heldByMe)
        return;
    if (!OccupySpecialObject(m_CarryLock, object, false)) {
        FailZebPhase(false);
        return;
    }
    const Symbol carryAnim(IsType(Symbol(OBJECT_ABSTRACT_PET)) ? Symbol(ANIM_IN_MOUTH)
                                                                : Symbol(ANIM_IN_ZEB_HAND_PICKUP_PUTDOWN));
    object->ApplyFootprint(false);
    if (object->GetModel()) {
        object->UnsetRuntimeFlag(kRuntimeFlagLoop);
        object->SetAnim3D(carryAnim, false);
        object->UpdateModel();
        object->UpdateAnim3D(0);
    }
    AttachCarryObject(object);
}

void ZebObject::ReleasePostureObject()
{
    if (m_PostureLock.m_Valid && m_PostureLock.m_Object)
        m_PostureLock.m_Object->OccupiedRelease(m_PostureLock);
    m_PostureLock.Reset();
}

void ZebObject::ReleaseOccupiedObject(MapObject* object)
{
    const auto held = std::find_if(m_OccupiedObjects.begin(), m_OccupiedObjects.end(),
                                   [object](const OccupiedLock& lock) { return lock.m_Object == object; });
    if (held == m_OccupiedObjects.end())
        return;
    if (held->m_Object)
        held->m_Object->OccupiedRelease(*held);
    m_OccupiedObjects.erase(held);
}

void ZebObject::ReleaseOccupiedObjects()
{
    for (const OccupiedLock& lock : m_OccupiedObjects) {
        if (lock.m_Object)
            lock.m_Object->OccupiedRelease(lock);
    }
    m_OccupiedObjects.clear();
}

void ZebObject::ReleaseCarryObject(const Symbol& animation)
{
    if (!m_CarryLock.m_Valid)
        return;
    if (MapObject* object = m_CarryLock.m_Object) {
        DetachCarryObject(object);
        object->UnsetRuntimeFlag(kRuntimeFlagLoop);
        if (IsType(Symbol(OBJECT_ABSTRACT_DOG))) {
            // A dog drops it in front of its nose, turned back towards itself.
            const int rotation = Facing::ClosestRotationTo90(int(std::lround(GetFacingAngle())));
            const int facing = Facing::ReverseFacing(Facing::RotationToFacing(rotation));
            object->Reposition(GetWalkablePositionInFront(1), facing);
        }
        const ZebWorld* world = GetZebWorld();
        const Tile tile = object->GetTilePosition();
        if (world && world->IsWorldTileWalkable(tile))
            object->GetRecord().SetPosition(tile);
        object->ApplyFootprint(true);
        object->OccupiedRelease(m_CarryLock);
        object->SetAnim3D(animation, false);
    }
    m_CarryLock.Reset();
}

void ZebObject::AttachCarryObject(MapObject* object)
{
    ::m3g::Group* carried = OccupancyCarriedModelGroup(object);
    ::m3g::Group* point = carried ? OccupancyCarryAttachmentPoint(*this) : nullptr;
    if (point)
        OccupancyMoveFirstChild(*carried, *point);
}

void ZebObject::DetachCarryObject(MapObject* object)
{
    ::m3g::Group* carried = OccupancyCarriedModelGroup(object);
    ::m3g::Group* point = carried ? OccupancyCarryAttachmentPoint(*this) : nullptr;
    if (point)
        OccupancyMoveFirstChild(*point, *carried);
}

OccupiedLock ZebObject::GetOccupiedObject(const MapObject* object) const
{
    for (const OccupiedLock& lock : m_OccupiedObjects) {
        if (lock.m_Object == object)
            return lock;
    }
    if (object && m_PostureLock.m_Object == object)
        return m_PostureLock;
    return OccupiedLock();
}

bool ZebObject::HasOccupied(const MapObject* object) const
{
    for (const OccupiedLock& lock : m_OccupiedObjects) {
        if (lock.m_Object == object)
            return true;
    }
    return object && m_PostureLock.m_Valid && m_PostureLock.m_Object == object;
}

void ZebObject::SetSupportNode(const Symbol& locator)
{
    Model* model = GetModel();
    Model* support = model ? model->GetSupportModel() : nullptr;
    if (support && support->GetNode())
        model->AttachUnderLocator(support->GetNode(), locator);
}

void ZebObject::SetupSwingSupportModels(const Symbol& first, const Symbol& second)
{
    ZebObject* partner = GetZebActionArg1ZebObject();
    if (!partner || !partner->GetZebActionArg1())
        return;
    const ActionData* entry = GetCurrentActionData();
    MapObject* swing = nullptr;
    if (m_Scene && entry->m_Arg6 > 0)
        swing = m_Scene->FindObjectBySaveID(entry->m_Arg6, false);
    if (!swing && m_Scene && int(entry->m_Arg4) != 0)
        swing = dynamic_cast<MapObject*>(m_Scene->GetZeb(entry->m_Arg4));
    if (!swing)
        return;
    const bool selfSupports = IsDoingSupportAction();
    ZebObject* supporter = selfSupports ? this : partner;
    ZebObject* controller = selfSupports ? partner : this;
    // The two seats of the swing: each person's side follows this person's.
    const bool firstSeat = GetOccupiedObject(swing).m_Slot == 0;
    const Symbol node = selfSupports == firstSeat ? first : second;
    supporter->SetSupportModel(swing->GetModel(), node, Model::SUPPORT_END_END, Model::SUPPORT_ON_END_APART);
    supporter->m_SupportController = controller;
    supporter->ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
}

void ZebObject::ZebUpdateGetOccupied(int frameMS)
{
    UpdateAnim3D(frameMS);
    MapObject* target = GetZebActionArg1();
    if (m_TimeInState <= kOccupancyGetOccupiedWaitMs && target) {
        if (SetOccupied(target, -1, true))
            BeginZebPhase(Phase(Symbol(PHASE_WALK)));
        else if (OnErrorResumeNextEnabled())
            ContinueNextPhaseDoLoop(false);
        return;
    }
    FailZebPhase(false);
}

void ZebObject::ZebUpdateSupport(int frameMS)
{
    ZebObject* partner = GetZebActionArg1ZebObject();
    const ActionData* entry = GetCurrentActionData();
    if (!partner && entry && m_Scene && int(entry->m_Arg4) != 0) {
        ZebObject* named = dynamic_cast<ZebObject*>(m_Scene->GetZeb(entry->m_Arg4));
        partner = named && named->IsActive() ? named : nullptr;
    }

    Model* model = GetModel();
    if (model && model->GetSupportModel()) {
        // The support model drives the animation; only the effects move.
        UpdateParticleFX(frameMS);
    } else {
        if (AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr)
            player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
        UpdateAnim3D(frameMS);
    }

    if (partner) {
        if ((!IsAnimating3D() || IsNearEndOfAnim()) && partner->GetCurrentActionID() == Symbol(ACTION_CONVERSATION_DANCE))
            partner->SetRandomAnim();
        if (partner->IsIdle())
            FailZebPhase(false);
        return;
    }
    const ZebObject* supported = nullptr;
    if (IsDoingSupportAction())
        supported = IsActive() ? GetZebActionArg1ZebObject() : GetSerializedActionArg1Zeb();
    if (!supported && !FindZebInteractingWithMe())
        FailZebPhase(false);
}

void ZebObject::ZebUpdateBartender(int frameMS)
{
    UpdateAnim3D(frameMS);
    if (!IsAnimating3D()) {
        Symbol next(ANIM_IDLE);
        const ActionFactory* actions = ActionFactory::GetInstance();
        const Action* fidget = actions ? actions->GetAction(Symbol("ACTION_AUTONOMY_FIDGET")) : nullptr;
        if (fidget && Random::GetPercent() > 50) {
            const int index = fidget->GetPhasePosition(Symbol(PHASE_RANDOMANIM));
            const Phase phase = fidget->GetPhase(index);
            if (index >= 0 && phase.GetNumAnimVariations() > 0)
                next = phase.GetAnimVariation(Random::GetInt(0, phase.GetNumAnimVariations())).m_Anim;
        }
        UnsetRuntimeFlag(kRuntimeFlagLoop);
        SetAnimation(next, false);
    }
    // The bartending phase lasts its loop time over the drinks the shell
    // action serves.
    m_ShellElapsedTime += frameMS;
    if (m_ShellElapsedTime > GetZebPhase().GetLoopTimer(GetActionArgQuality()).GetMilliseconds())
        EndZebPhase(false);
}

} // namespace qf::app
