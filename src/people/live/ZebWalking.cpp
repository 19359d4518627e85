// A person's walks: the walk phase's set-up of the path follower, the
// per-frame walking state with the animations and actions the path asks
// for, gait and speed, redirects, re-planning, reachability and leaving the
// lot.
#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "people/live/MinigameComponent.h"
#include "people/live/GhostComponent.h"
#include "house/live/House.h"
#include "maz/MAZDescription.h"
#include "people/live/PathfindComponent.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The appearance state of a model that shows the person naked.
constexpr int kWalkingNakedAppearanceState = 3;
// The path flag every walk plans with, and the one of a walk that avoids
// its own tile.
constexpr int kWalkingPathFlagWalk = 0x1;
constexpr int kWalkingPathFlagAvoid = 0x200;
constexpr int kWalkingPathFlagGait = 0x100;
constexpr int kWalkingPathFlagReposition = 0x400;
constexpr int kWalkingPathFlagGhost = 0x800;
constexpr int kWalkingPathFlagSwim = 0x1000;
constexpr int kWalkingPathFlagDoll = 0x2000;

bool WalkingIsFinite(const Point3& point)
{
    return std::isfinite(point.getX()) && std::isfinite(point.getY()) && std::isfinite(point.getZ());
}

bool WalkingIsAvoid(const ZebObject& person) { return person.GetZebActionID() == Symbol(ACTION_WALKTO_AVOID); }

bool WalkingIsNaked(const ZebObject& person)
{
    const Model* model = person.GetModel();
    return model && model->GetAppearanceState() == kWalkingNakedAppearanceState;
}

bool WalkingHasBuff(const ZebObject& person, SymbolConstant buff)
{
    const ZebRecord* record = person.GetZebRecord();
    return record && record->HasBuff(Symbol(buff));
}

bool WalkingHasCostume(const ZebObject& person, const char* costume)
{
    const ZebRecord* record = person.GetZebRecord();
    return record && record->GetMAZDescription(MAZDescription::Default).ContainsCostumeType(Symbol(costume));
}

// The lock the person holds on the object: in its lock list, else its
// posture lock; null when it holds none.
const OccupiedLock* WalkingHeldLock(const ZebObject& person, const MapObject* object)
{
    for (const OccupiedLock& lock : person.GetOccupiedObjects()) {
        if (lock.m_Object == object)
            return &lock;
    }
    const OccupiedLock& posture = person.GetPostureLock();
    if (posture.m_Valid && posture.m_Object == object)
        return &posture;
    return nullptr;
}

// The entry a walk command concerns: the current one, or the waiting one
// behind a hidden action.
ActionData* WalkingCommandEntry(const ZebObject& person)
{
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    if (queue.empty() || !queue.front())
        return nullptr;
    ActionData* entry = queue.front().get();
    if (entry->m_Action && entry->m_Action->HasFlag(Action::HiddenAction) && queue.size() >= 2 && queue[1])
        entry = queue[1].get();
    return entry;
}

// The toddler's dress-up walks by outfit.
Symbol WalkingDressUpAnim(const ZebObject& person)
{
    const ZebRecord* record = person.GetZebRecord();
    if (!record)
        return Symbol(ANIM_WALK);
    const Symbol outfit = record->GetZebObject().Get<Symbol>("appearance_outfit", Symbol());
    std::string name = "COSTUME_";
    for (const char* c = outfit.c_str(); c && *c; ++c)
        name += char(std::toupper(static_cast<unsigned char>(*c)));
    static const struct {
        const char* m_Costume;
        SymbolConstant m_Anim;
    } kDressUp[] = {
        {"COSTUME_DINO", ANIM_DRESSUP_WALK_DINO},
        {"COSTUME_ROBOT", ANIM_DRESSUP_WALK_ROBOT},
        {"COSTUME_PANDA", ANIM_DRESSUP_WALK_PANDA},
        {"COSTUME_BEE", ANIM_DRESSUP_WALK_BEE},
    };
    for (const auto& row : kDressUp) {
        if (name == row.m_Costume)
            return Symbol(row.m_Anim);
    }
    return Symbol(ANIM_WALK);
}

} // namespace

void ZebObject::ZebWalkTo(MapObject* target, const Point3& point)
{
    PathfindComponent* follower = m_PathfindComponent.get();
    ActionData* entry = GetCurrentActionData();
    // A place that is no number never reaches the follower.
    if (!follower || (!target && !WalkingIsFinite(point))) {
        FailZebPhase(false);
        return;
    }

    // The destination: the point's tile, or an interest point of the
    // target.
    Tile destination = WorldToTile(point);
    bool occupiedTarget = false;
    if (target) {
        occupiedTarget = SetOccupied(target, -1, true);
        const OccupiedLock* held = WalkingHeldLock(*this, target);
        int slot = -1;
        if (occupiedTarget && held && held->m_Slot != -1)
            slot = held->m_Slot;
        else
            slot = target->GetAppropriateInterestPoint(GetPos(), true, static_cast<const IZebObject*>(this),
                                                       GetTypeDefinition());
        if (slot == -1) {
            FailZebPhase(false);
            return;
        }
        held = WalkingHeldLock(*this, target);
        if (!held || held->m_Slot != slot) {
            ReleaseOccupiedObject(target);
            SetOccupied(target, slot, false);
        }
        const Point3 slotPosition = target->GetInterestPoint(slot);
        if (!WalkingIsFinite(slotPosition) || !WalkingIsFinite(target->GetPos())) {
            FailZebPhase(false);
            return;
        }
        destination = WorldToTile(slotPosition);
        m_WalkTargetPos = target->GetPos();
    }

    // No walk into the water of a pool that is too dirty.
    ZebWorld* world = GetZebWorld();
    if (IsInPool() && PoolIsTooDirty() && world && (world->GetAttribute(destination) & ZebWorld::kAttributePool)) {
        FailZebPhase(false);
        return;
    }

    // A walk is needed to another tile, or to step off the person's own when the walk avoids it.
    const bool avoid = WalkingIsAvoid(*this);
    const bool walkNeeded = GetTilePosition() != destination || avoid;

    if (walkNeeded && m_Posture == Symbol(POSTURE_STANDING)) {
        // A standing person walks: a path is planned with the person's flags (through an occupied
        // destination when the action allows it) and followed at the movement clip's speed.
        const Action* action = GetAction();
        const serialization::Object extra = action ? action->FindExtraWithKey("ignore_nonwalkable_dest")
                                                   : serialization::Object();
        follower->SetIgnoreOccupiedDest(extra.IsValid() && extra.Get<bool>("ignore_nonwalkable_dest", false));
        follower->SetPathFlags(GetZebPathFlags() | (avoid ? kWalkingPathFlagAvoid | kWalkingPathFlagWalk
                                                          : kWalkingPathFlagWalk));
        follower->Repath();
        follower->SetPosition(GetPos());
        follower->SetDestination(TileToWorld(destination));
        SelectMovementAnim();
        follower->SetSpeed(GetMovementSpeed());
        ZebStateTransition(Symbol(ZEB_STATE_WALKING));
        follower->UpdatePath();
        if (follower->m_State == PathfindComponent::kStateNoPath)
            FailZebPhase(avoid);
        else
            ZebUpdateWalking(0);
        return;
    }
    if (walkNeeded) {
        // Stand up first, then walk.
        if (IsType(Symbol(OBJECT_INFANT)) || !entry) {
            FailZebPhase(false);
            return;
        }
        --entry->m_PhaseIndex;
        BeginZebPhase(Phase(Symbol(PHASE_POSTURE_STANDING)));
        return;
    }
    // Already there: wait for the target when it is taken.
    if (target && !occupiedTarget && entry) {
        --entry->m_PhaseIndex;
        BeginZebPhase(Phase(Symbol(PHASE_GETOCCUPIED)));
        return;
    }
    EndZebWalk();
}

void ZebObject::ZebUpdateWalking(int frameMS)
{
    PathfindComponent* follower = m_PathfindComponent.get();
    if (!follower)
        return;
    // An interrupted walk stops at the follower's next chance.
    if (GetRuntimeFlag(kRuntimeFlagInterrupted))
        follower->Interrupt();
    // The animation's root motion gives the step.
    if (Model* model = GetModel()) {
        const AnimPlayer3D* player = model->GetAnimPlayer();
        if (player && player->m_OffsetLocator) {
            const float* offset = player->GetRootMotionOffset();
            follower->SetOffsetLocatorVector(Vector3(offset[0], offset[1], offset[2]));
        }
    }
    // The follower moves on; a path that is gone fails the walk.
    follower->Update(float(frameMS));
    if (follower->m_State == PathfindComponent::kStateNoPath) {
        FailZebPhase(WalkingIsAvoid(*this));
        return;
    }
    // The person faces the way it moves; a turn on the spot comes first (a dog picks its gait again).
    const Vector3& direction = follower->m_Direction;
    const int facing = GetFacingDirFull(int(direction.getX()), int(direction.getZ()));
    SetFacingDir(facing);
    if (StartAnimatedTurn()) {
        if (IsType(Symbol(OBJECT_ABSTRACT_DOG)))
            SelectMovementAnim();
        return;
    }
    // The person stands where the follower is, turning smoothly where the facing is overridden.
    Reposition(follower->m_Position, facing);
    if (GetFacingOverrideMode() != 0)
        UpdateInterpolatedTurn(frameMS);
    // The clip for moving or for standing still, in the pool or out of it.
    const Symbol wanted = follower->m_State == PathfindComponent::kStateMoving ? m_MovementAnim
                          : IsInPool()                                         ? Symbol(ANIM_POOL_IDLE)
                                                                               : Symbol(ANIM_IDLE);
    // What the path asks for at this tile: a spin change to jump into the pool naked, an action
    // with the object at the tile, or a clip of its own; otherwise the movement clip (a one-shot
    // one played out first).
    Symbol annotation;
    if (follower->GetPathAnnotation(annotation)) {
        UnsetRuntimeFlag(kRuntimeFlagLoop);
        if (annotation == Symbol(ANIM_POOL_JUMP_IN)) {
            if (!WalkingIsNaked(*this)) {
                InjectPhase(Symbol(PHASE_SPINCHANGE_NAKED));
                m_WalkingFlag1 = true;
                return;
            }
            m_WalkingFlag1 = false;
        }
        if (std::strncmp(annotation.c_str(), "ACTION_", 7) == 0) {
            const ActionFactory* factory = ActionFactory::GetInstance();
            int useObject = 0;
            Tile next;
            MapObject* object = nullptr;
            if (factory && factory->GetAction(annotation) && follower->GetPathUseObject(useObject) &&
                follower->GetNextTile(next) && m_Scene)
                object = m_Scene->FindObjectBySaveID(useObject, false);
            // Skipped for this frame when anything is missing.
            if (object)
                InterruptWithAction(annotation, object, next, Symbol(), -1);
            return;
        }
        // The walk resumes once the animation has played.
        SetAnimation(annotation, false);
        ZebStateTransition(Symbol(ZEB_STATE_FACING_ANIMATION));
        UpdateAnim3D(frameMS);
        return;
    } else if (m_WalkingFlag1) {
        UnsetRuntimeFlag(kRuntimeFlagLoop);
        SetAnimation(Symbol(ANIM_SPINCHANGE), false);
        ZebStateTransition(Symbol(ZEB_STATE_FACING_ANIMATION));
        m_WalkingFlag1 = false;
        return;
    } else if (m_OneShotMovementAnim != Symbol() && m_CurrentAnim == m_OneShotMovementAnim) {
        const Model* model = GetModel();
        const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
        if (!player || (player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING) == 0) {
            SetRuntimeFlag(kRuntimeFlagLoop);
            SetAnimation(wanted, false);
            follower->SetSpeed(GetMovementSpeed());
        }
    } else if (m_CurrentAnim != wanted) {
        SetRuntimeFlag(kRuntimeFlagLoop);
        SetAnimation(wanted, false);
    }
    // The clip plays on; the walk ends when the follower has arrived.
    UpdateAnim3D(frameMS);
    if (follower->m_State != PathfindComponent::kStateIdle)
        return;
    // A dog arriving away from a plain walk first turns to a clear
    // direction.
    if (IsType(Symbol(OBJECT_ABSTRACT_DOG)) && GetZebPhaseID() != Symbol(PHASE_WALK)) {
        const int clear = GetClearFacingDir(false);
        if (clear != -1 && clear != GetFacing()) {
            follower->m_Direction = Vector3(float(Facing::GetOffsetX(clear)) * kTileSize, 0.0f,
                                            float(Facing::GetOffsetZ(clear)) * kTileSize);
            SetFacingDir(clear);
            StartAnimatedTurn();
            return;
        }
    }
    EndZebWalk();
}

void ZebObject::EndZebWalk()
{
    if (m_PathfindComponent)
        m_PathfindComponent->SetIgnoreOccupiedDest(false);
    if (GetRuntimeFlag(kRuntimeFlagInterrupted)) {
        FailZebPhase(true);
        return;
    }
    MapObject* target = GetZebActionArg1();
    if (target && GetZebPhaseID() != Symbol(PHASE_WALK_TO)) {
        const bool occupied = SetOccupied(target, -1, true);
        if (target->IsType(Symbol(OBJECT_ABSTRACT_ZEB))) {
            const Vector3 towards = target->GetPos() - GetPos();
            if (towards.getX() != 0.0f || towards.getZ() != 0.0f)
                SetFacingDir(int(towards.getX()), int(towards.getZ()));
        } else if (const OccupiedLock* held = WalkingHeldLock(*this, target)) {
            SetFacingFromSpecificInterestPoint(target, held->m_Slot);
        }
        if (!occupied) {
            BeginZebPhase(Phase(Symbol(PHASE_GETOCCUPIED)));
            return;
        }
    }
    EndZebPhase(false);
}

float ZebObject::GetMovementSpeed() const
{
    // A ghost of the hunting game runs at its own pace.
    // The component's speed already carries the tuned ghost pace.
    if (const auto* ghost = dynamic_cast<const GhostComponent*>(m_CreatureComponent.get()))
        return ghost->GetMovementSpeed();
    // The phase's own speed; one that is no positive number is ignored.
    const float phaseSpeed = GetZebPhase().LookupExtra<float>("walk_speed", 0.0f);
    if (std::isfinite(phaseSpeed) && phaseSpeed > 0.0f)
        return phaseSpeed;
    // By animation and walker.
    const bool dog = IsType(Symbol(OBJECT_ABSTRACT_DOG));
    const bool cat = !dog && IsType(Symbol(OBJECT_ABSTRACT_CAT));
    const Symbol& anim = m_MovementAnim;
    float speed;
    if (anim == Symbol(ANIM_JOG))
        speed = dog ? Tweaks::MOVE_SPEED_DOG_JOG : Tweaks::MOVE_SPEED_CAT_JOG;
    else if (anim == Symbol(ANIM_RUN))
        speed = dog ? Tweaks::MOVE_SPEED_DOG_RUN : cat ? Tweaks::MOVE_SPEED_CAT_RUN : Tweaks::MOVE_SPEED_RUN;
    else if (anim == Symbol(ANIM_TROT))
        speed = dog ? Tweaks::MOVE_SPEED_DOG_TROT : Tweaks::MOVE_SPEED_CAT_TROT;
    else if (anim == Symbol(ANIM_WALK_MOOD_SAD))
        speed = Tweaks::MOVE_SPEED_SAD;
    else if (IsType(Symbol(OBJECT_TODDLER)))
        speed = Tweaks::MOVE_SPEED_TODDLER_WALK;
    else
        speed = dog ? Tweaks::MOVE_SPEED_DOG_WALK : cat ? Tweaks::MOVE_SPEED_CAT_WALK : Tweaks::MOVE_SPEED_WALK;
    const ZebRecord* record = GetZebRecord();
    return record ? speed * record->SpeedMultiplier() : speed;
}

void ZebObject::SelectMovementAnim()
{
    // The phase's own walking clip, when it names one.
    Symbol anim(ANIM_WALK);
    const Symbol phaseAnim = GetZebPhase().LookupExtra<Symbol>("walk_anim", Symbol());
    if (phaseAnim != Symbol()) {
        m_MovementAnim = phaseAnim;
        return;
    }
    // Swimming in the pool, which counts for the swim goal.
    if (IsInPool()) {
        m_MovementAnim = Symbol(ANIM_POOL_SWIM);
        if (m_Scene)
            m_Scene->CompleteEvent(Symbol(GOAL_SWIM_IN_POOL), this);
        return;
    }
    const bool naked = WalkingIsNaked(*this);
    const bool workClothes = IsWearingWorkClothes();
    if (IsType(Symbol(OBJECT_TODDLER))) {
        // A toddler walks its Halloween walk in a vampire or witch costume, its dress-up walk in
        // work clothes.
        if (!workClothes || naked) {
            if (!naked && (WalkingHasCostume(*this, "dracula") || WalkingHasCostume(*this, "witch")))
                anim = Symbol(ANIM_HALLOWEEN_WALK);
        } else {
            anim = WalkingDressUpAnim(*this);
        }
    } else {
        // Anyone else now and then walks its mood (happy or sad), else a gait the action allows
        // (a jog for an emergency).
        if (WalkingHasBuff(*this, BUFF_PLATINUM) && Random::GetPercent() < Tweaks::MOOD_WALK_FREQUENCY) {
            anim = Symbol(ANIM_WALK_MOOD_HAPPY);
        } else if (WalkingHasBuff(*this, BUFF_SAD) && Random::GetPercent() < Tweaks::MOOD_WALK_FREQUENCY) {
            anim = Symbol(ANIM_WALK_MOOD_SAD);
        } else if (const Action* action = GetAction()) {
            Symbol candidates[5];
            int count = 0;
            for (int bit = 1; bit <= 16; bit <<= 1) {
                if (action->GetWalkSpeedFlags() & uint32_t(bit))
                    candidates[count++] = GetMovementAnim(bit);
            }
            if (count > 0)
                anim = candidates[Random::GetInt(0, count)];
            if (action->HasFlag(Action::Emergency) && HasAnim(Symbol(ANIM_JOG)))
                anim = Symbol(ANIM_JOG);
        }
    }
    // A costume with a walk of its own walks it, unless in work clothes or naked.
    if (!workClothes && !naked) {
        static const struct {
            const char* m_Costume;
            SymbolConstant m_Anim;
        } kCostumeWalks[] = {
            {"zombie", ANIM_GROVEMARCH_WALK},
            {"spirit", ANIM_GHOSTGIRL_WALK},
            {"werewolf", ANIM_WAREWOLF_WALK},
            {"mummy", ANIM_MUMMY_WALK},
        };
        for (const auto& row : kCostumeWalks) {
            if (WalkingHasCostume(*this, row.m_Costume)) {
                anim = Symbol(row.m_Anim);
                break;
            }
        }
    }
    // A walk the model has no clip for is a plain walk.
    if (!HasAnim(anim))
        anim = Symbol(ANIM_WALK);
    m_MovementAnim = anim;
    // The follower paces and plans for the gait.
    if (PathfindComponent* follower = m_PathfindComponent.get()) {
        int flags = follower->m_PathFlags;
        if (anim != Symbol(ANIM_WALK) || IsType(Symbol(OBJECT_ABSTRACT_DOG)))
            flags |= kWalkingPathFlagGait;
        else
            flags &= ~kWalkingPathFlagGait;
        follower->SetPathFlags(flags);
        follower->SetSpeed(GetMovementSpeed());
    }
}

Symbol ZebObject::GetMovementAnim(int walkSpeedFlag) const
{
    switch (walkSpeedFlag) {
    case Action::WalkSpeedRandom: {
        if (!IsType(Symbol(OBJECT_ABSTRACT_PET)))
            return Symbol(ANIM_WALK);
        static const SymbolConstant kGaits[] = {ANIM_WALK, ANIM_TROT, ANIM_JOG, ANIM_RUN};
        return Symbol(kGaits[Random::GetInt(0, 4)]);
    }
    case Action::WalkSpeedJog:
        return Symbol(ANIM_JOG);
    case Action::WalkSpeedTrot:
        return Symbol(ANIM_TROT);
    case Action::WalkSpeedRun:
        return Symbol(ANIM_RUN);
    default:
        return Symbol(ANIM_WALK);
    }
}

int ZebObject::GetZebPathFlags() const
{
    const bool ghost = IsType(Symbol(OBJECT_ABSTRACT_GHOST));
    int flags = 0;
    if (HasAnim(Symbol(ANIM_POOL_SWIM)))
        flags = kWalkingPathFlagSwim | (ghost ? kWalkingPathFlagGhost : 0);
    else if (ghost)
        flags = kWalkingPathFlagGhost;
    const Phase& phase = GetZebPhase();
    if (phase.LookupExtra<bool>("pathflag_doll", false))
        flags |= kWalkingPathFlagDoll;
    if (phase.GetID() == Symbol(PHASE_REPOSITION) || phase.GetID() == Symbol(PHASE_REPOSITION_CHECK))
        flags |= kWalkingPathFlagReposition;
    return flags;
}

void ZebObject::StartOneShotMovementAnim(const Symbol& anim)
{
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    SetAnimation(anim, false);
    m_OneShotMovementAnim = anim;
}

void ZebObject::RedirectPath(const Tile& tile)
{
    ActionData* entry = WalkingCommandEntry(*this);
    if (!entry)
        return;
    entry->m_ArgTile = tile;
    if (m_PathfindComponent)
        m_PathfindComponent->SetDestination(TileToWorld(tile));
    SetWalkToMarkerVisible(true);
}

void ZebObject::InvalidatePathfinding()
{
    if (!m_PathfindComponent)
        return;
    m_PathfindComponent->Repath();
    if (m_ZebState == Symbol(ZEB_STATE_WALKING) && m_PathfindComponent->m_State == PathfindComponent::kStateMoving) {
        SelectMovementAnim();
        SetAnimation(m_MovementAnim, false);
    }
}

void ZebObject::SetWalkToMarkerVisible(bool show)
{
    if (!m_Scene || m_Scene->GetPlayerZeb() != static_cast<const IZebObject*>(this))
        return;
    const ActionData* entry = WalkingCommandEntry(*this);
    if (!entry || !entry->m_Action || entry->m_Action->GetID() != Symbol(ACTION_WALKTO))
        return;
    MapObject* marker = m_Scene->GetWalkToMarker();
    if (!marker)
        return;
    if (!show) {
        marker->Hide();
        return;
    }
    if (m_PathfindComponent && WalkingIsFinite(m_PathfindComponent->m_Destination))
        marker->SetPos(m_PathfindComponent->m_Destination);
    marker->Unhide();
}

bool ZebObject::ZebCanWalkTo(const Point3& point) const
{
    ZebWorld* world = GetZebWorld();
    if (!world || !WalkingIsFinite(point) || !WalkingIsFinite(GetPos()))
        return false;
    if (!world->PathFind(GetPos(), point, GetZebPathFlags(), static_cast<const IZebObject*>(this)).empty())
        return true;
    // The search gives no step for the own tile: the same or the
    // neighbouring tile counts when it is walkable.
    const float distance = std::fabs(point.getX() - GetPos().getX()) + std::fabs(point.getZ() - GetPos().getZ());
    return world->IsWorldPointWalkable(point) && distance <= kTileSize;
}

bool ZebObject::ZebCanWalkTo(MapObject* object) const
{
    if (!object)
        return false;
    const OccupiedLock* held = WalkingHeldLock(*this, object);
    int slot = held && held->m_Slot != -1
                   ? held->m_Slot
                   : object->GetAppropriateInterestPoint(GetPos(), true, static_cast<const IZebObject*>(this),
                                                         GetTypeDefinition());
    if (slot == -1)
        return false;
    return ZebCanWalkTo(object->GetInterestPoint(slot));
}

void ZebObject::QueueLeaveArea(const Symbol& destination)
{
    Symbol place = destination;
    if (place == Symbol() && m_ZebRecord)
        place = m_ZebRecord->GetHome();
    if (!IsActive()) {
        if (m_ZebRecord)
            m_ZebRecord->SetMapLocation(place);
        return;
    }
    ZebWorld* world = GetZebWorld();
    // The placed object's flag of the same name hides the class here.
    qf::app::House* house = world ? world->GetHouse().get() : nullptr;
    MapObject* exit = house ? house->GetExit() : nullptr;
    QueueZebAction(Symbol(ACTION_LEAVEAREA), exit, Tile::NotSet, place, -1);
}

} // namespace qf::app
