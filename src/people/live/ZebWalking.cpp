// A person's walks: the walk phase's set-up of the path follower, the
// per-frame walking state with the animations and actions the path asks
// for, gait and speed, redirects, re-planning, reachability and leaving the
// lot.
#include "people/live/ZebWalking.h"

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

ZebWalking::ZebWalking(ZebObject& person, ISceneGame* scene) : m_Person(person), m_Scene(scene) {}

void ZebWalking::ZebWalkTo(MapObject* target, const Point3& point)
{
    PathfindComponent* follower = m_Person.GetPathfindComponent();
    ActionData* entry = m_Person.GetCurrentActionData();
    // A place that is no number never reaches the follower.
    if (!follower || (!target && !WalkingIsFinite(point))) {
        m_Person.FailZebPhase(false);
        return;
    }

    // The destination: the point's tile, or an interest point of the
    // target.
    Tile destination = WorldToTile(point);
    bool occupiedTarget = false;
    if (target) {
        occupiedTarget = m_Person.SetOccupied(target, -1, true);
        const OccupiedLock* held = WalkingHeldLock(m_Person, target);
        int slot = -1;
        if (occupiedTarget && held && held->m_Slot != -1)
            slot = held->m_Slot;
        else
            slot = target->GetAppropriateInterestPoint(m_Person.GetPos(), true,
                                                       static_cast<const IZebObject*>(&m_Person),
                                                       m_Person.GetTypeDefinition());
        if (slot == -1) {
            m_Person.FailZebPhase(false);
            return;
        }
        held = WalkingHeldLock(m_Person, target);
        if (!held || held->m_Slot != slot) {
            m_Person.ReleaseOccupiedObject(target);
            m_Person.SetOccupied(target, slot, false);
        }
        const Point3 slotPosition = target->GetInterestPoint(slot);
        if (!WalkingIsFinite(slotPosition) || !WalkingIsFinite(target->GetPos())) {
            m_Person.FailZebPhase(false);
            return;
        }
        destination = WorldToTile(slotPosition);
        m_WalkTargetPos = target->GetPos();
    }

    // No walk into the water of a pool that is too dirty.
    ZebWorld* world = m_Person.GetZebWorld();
    if (m_Person.IsInPool() && m_Person.PoolIsTooDirty() && world &&
        (world->GetAttribute(destination) & ZebWorld::kAttributePool)) {
        m_Person.FailZebPhase(false);
        return;
    }

    // A walk is needed to another tile, or to step off the person's own when the walk avoids it.
    const bool avoid = WalkingIsAvoid(m_Person);
    const bool walkNeeded = m_Person.GetTilePosition() != destination || avoid;

    if (walkNeeded && m_Person.m_Posture == Symbol(POSTURE_STANDING)) {
        // A standing person walks: a path is planned with the person's flags (through an occupied
        // destination when the action allows it) and followed at the movement clip's speed.
        const Action* action = m_Person.GetAction();
        const serialization::Object extra = action ? action->FindExtraWithKey("ignore_nonwalkable_dest")
                                                   : serialization::Object();
        follower->SetIgnoreOccupiedDest(extra.IsValid() && extra.Get<bool>("ignore_nonwalkable_dest", false));
        follower->SetPathFlags(GetZebPathFlags() | (avoid ? kWalkingPathFlagAvoid | kWalkingPathFlagWalk
                                                          : kWalkingPathFlagWalk));
        follower->Repath();
        follower->SetPosition(m_Person.GetPos());
        follower->SetDestination(TileToWorld(destination));
        SelectMovementAnim();
        follower->SetSpeed(GetMovementSpeed());
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_WALKING));
        follower->UpdatePath();
        if (follower->m_State == PathfindComponent::kStateNoPath)
            m_Person.FailZebPhase(avoid);
        else
            m_Person.ZebUpdateWalking(0);
        return;
    }
    if (walkNeeded) {
        // Stand up first, then walk.
        if (m_Person.IsType(Symbol(OBJECT_INFANT)) || !entry) {
            m_Person.FailZebPhase(false);
            return;
        }
        --entry->m_PhaseIndex;
        m_Person.BeginZebPhase(Phase(Symbol(PHASE_POSTURE_STANDING)));
        return;
    }
    // Already there: wait for the target when it is taken.
    if (target && !occupiedTarget && entry) {
        --entry->m_PhaseIndex;
        m_Person.BeginZebPhase(Phase(Symbol(PHASE_GETOCCUPIED)));
        return;
    }
    EndZebWalk();
}

void ZebWalking::ZebUpdateWalking(int frameMS)
{
    PathfindComponent* follower = m_Person.GetPathfindComponent();
    if (!follower)
        return;
    // An interrupted walk stops at the follower's next chance.
    if (m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted))
        follower->Interrupt();
    // The animation's root motion gives the step.
    if (Model* model = m_Person.GetModel()) {
        const AnimPlayer3D* player = model->GetAnimPlayer();
        if (player && player->m_OffsetLocator) {
            const float* offset = player->GetRootMotionOffset();
            follower->SetOffsetLocatorVector(Vector3(offset[0], offset[1], offset[2]));
        }
    }
    // The follower moves on; a path that is gone fails the walk.
    follower->Update(float(frameMS));
    if (follower->m_State == PathfindComponent::kStateNoPath) {
        m_Person.FailZebPhase(WalkingIsAvoid(m_Person));
        return;
    }
    // The person faces the way it moves; a turn on the spot comes first (a dog picks its gait again).
    const Vector3& direction = follower->m_Direction;
    const int facing = FacingOfDirection(int(direction.getX()), int(direction.getZ()));
    m_Person.SetFacingDir(facing);
    if (m_Person.StartAnimatedTurn()) {
        if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG)))
            SelectMovementAnim();
        return;
    }
    // The person stands where the follower is, turning smoothly where the facing is overridden.
    m_Person.Reposition(follower->m_Position, facing);
    if (m_Person.GetFacingOverrideMode() != 0)
        m_Person.UpdateInterpolatedTurn(frameMS);
    // The clip for moving or for standing still, in the pool or out of it.
    const Symbol wanted = follower->m_State == PathfindComponent::kStateMoving ? m_MovementAnim
                          : m_Person.IsInPool()                                         ? Symbol(ANIM_POOL_IDLE)
                                                                               : Symbol(ANIM_IDLE);
    // What the path asks for at this tile: a spin change to jump into the pool naked, an action
    // with the object at the tile, or a clip of its own; otherwise the movement clip (a one-shot
    // one played out first).
    Symbol annotation;
    if (follower->GetPathAnnotation(annotation)) {
        m_Person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
        if (annotation == Symbol(ANIM_POOL_JUMP_IN)) {
            if (!WalkingIsNaked(m_Person)) {
                m_Person.InjectPhase(Symbol(PHASE_SPINCHANGE_NAKED));
                m_SpinChangeBeforeJumpIn = true;
                return;
            }
            m_SpinChangeBeforeJumpIn = false;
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
                m_Person.InterruptWithAction(annotation, object, next, Symbol(), -1);
            return;
        }
        // The walk resumes once the animation has played.
        m_Person.SetAnimation(annotation, false);
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_FACING_ANIMATION));
        m_Person.UpdateAnim3D(frameMS);
        return;
    } else if (m_SpinChangeBeforeJumpIn) {
        m_Person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
        m_Person.SetAnimation(Symbol(ANIM_SPINCHANGE), false);
        m_Person.ZebStateTransition(Symbol(ZEB_STATE_FACING_ANIMATION));
        m_SpinChangeBeforeJumpIn = false;
        return;
    } else if (m_OneShotMovementAnim != Symbol() && m_Person.m_CurrentAnim == m_OneShotMovementAnim) {
        const Model* model = m_Person.GetModel();
        const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
        if (!player || (player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING) == 0) {
            m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
            m_Person.SetAnimation(wanted, false);
            follower->SetSpeed(GetMovementSpeed());
        }
    } else if (m_Person.m_CurrentAnim != wanted) {
        m_Person.SetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
        m_Person.SetAnimation(wanted, false);
    }
    // The clip plays on; the walk ends when the follower has arrived.
    m_Person.UpdateAnim3D(frameMS);
    if (follower->m_State != PathfindComponent::kStateIdle)
        return;
    // A dog arriving away from a plain walk first turns to a clear
    // direction.
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG)) && m_Person.GetZebPhaseID() != Symbol(PHASE_WALK)) {
        const int clear = m_Person.GetClearFacingDir(false);
        if (clear != -1 && clear != m_Person.GetFacing()) {
            follower->m_Direction = Vector3(float(Facing::GetOffsetX(clear)) * kTileSize, 0.0f,
                                            float(Facing::GetOffsetZ(clear)) * kTileSize);
            m_Person.SetFacingDir(clear);
            m_Person.StartAnimatedTurn();
            return;
        }
    }
    EndZebWalk();
}

void ZebWalking::EndZebWalk()
{
    if (PathfindComponent* follower = m_Person.GetPathfindComponent())
        follower->SetIgnoreOccupiedDest(false);
    if (m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagInterrupted)) {
        m_Person.FailZebPhase(true);
        return;
    }
    MapObject* target = m_Person.GetZebActionArg1();
    if (target && m_Person.GetZebPhaseID() != Symbol(PHASE_WALK_TO)) {
        const bool occupied = m_Person.SetOccupied(target, -1, true);
        if (target->IsType(Symbol(OBJECT_ABSTRACT_ZEB))) {
            const Vector3 towards = target->GetPos() - m_Person.GetPos();
            if (towards.getX() != 0.0f || towards.getZ() != 0.0f)
                m_Person.SetFacingDir(int(towards.getX()), int(towards.getZ()));
        } else if (const OccupiedLock* held = WalkingHeldLock(m_Person, target)) {
            m_Person.SetFacingFromSpecificInterestPoint(target, held->m_Slot);
        }
        if (!occupied) {
            m_Person.BeginZebPhase(Phase(Symbol(PHASE_GETOCCUPIED)));
            return;
        }
    }
    m_Person.EndZebPhase(false);
}

int ZebWalking::FacingOfDirection(int x, int z)
{
    if (!m_DirectionFacingKept || x != m_DirectionX || z != m_DirectionZ) {
        m_DirectionFacing = MapObject::GetFacingDirFull(x, z);
        m_DirectionX = x;
        m_DirectionZ = z;
        m_DirectionFacingKept = true;
    }
    return m_DirectionFacing;
}

float ZebWalking::GetMovementSpeed() const
{
    // A ghost of the hunting game runs at its own pace.
    // The component's speed already carries the tuned ghost pace.
    if (const auto* ghost = dynamic_cast<const GhostComponent*>(m_Person.GetCreatureComponent()))
        return ghost->GetMovementSpeed();
    // The phase's own speed; one that is no positive number is ignored.
    const float phaseSpeed = m_Person.GetZebPhase().LookupExtra<float>("walk_speed", 0.0f);
    if (std::isfinite(phaseSpeed) && phaseSpeed > 0.0f)
        return phaseSpeed;
    // By animation and walker.
    const bool dog = m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG));
    const bool cat = !dog && m_Person.IsType(Symbol(OBJECT_ABSTRACT_CAT));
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
    else if (m_Person.IsType(Symbol(OBJECT_TODDLER)))
        speed = Tweaks::MOVE_SPEED_TODDLER_WALK;
    else
        speed = dog ? Tweaks::MOVE_SPEED_DOG_WALK : cat ? Tweaks::MOVE_SPEED_CAT_WALK : Tweaks::MOVE_SPEED_WALK;
    const ZebRecord* record = m_Person.GetZebRecord();
    return record ? speed * record->SpeedMultiplier() : speed;
}

void ZebWalking::SelectMovementAnim()
{
    // The phase's own walking clip, when it names one.
    Symbol anim(ANIM_WALK);
    const Symbol phaseAnim = m_Person.GetZebPhase().LookupExtra<Symbol>("walk_anim", Symbol());
    if (phaseAnim != Symbol()) {
        m_MovementAnim = phaseAnim;
        return;
    }
    // Swimming in the pool, which counts for the swim goal.
    if (m_Person.IsInPool()) {
        m_MovementAnim = Symbol(ANIM_POOL_SWIM);
        if (m_Scene)
            m_Scene->CompleteEvent(Symbol(GOAL_SWIM_IN_POOL), &m_Person);
        return;
    }
    const bool naked = WalkingIsNaked(m_Person);
    const bool workClothes = m_Person.IsWearingWorkClothes();
    if (m_Person.IsType(Symbol(OBJECT_TODDLER))) {
        // A toddler walks its Halloween walk in a vampire or witch costume, its dress-up walk in
        // work clothes.
        if (!workClothes || naked) {
            if (!naked && (WalkingHasCostume(m_Person, "dracula") || WalkingHasCostume(m_Person, "witch")))
                anim = Symbol(ANIM_HALLOWEEN_WALK);
        } else {
            anim = WalkingDressUpAnim(m_Person);
        }
    } else {
        // Anyone else now and then walks its mood (happy or sad), else a gait the action allows
        // (a jog for an emergency).
        if (WalkingHasBuff(m_Person, BUFF_PLATINUM) && Random::GetPercent() < Tweaks::MOOD_WALK_FREQUENCY) {
            anim = Symbol(ANIM_WALK_MOOD_HAPPY);
        } else if (WalkingHasBuff(m_Person, BUFF_SAD) && Random::GetPercent() < Tweaks::MOOD_WALK_FREQUENCY) {
            anim = Symbol(ANIM_WALK_MOOD_SAD);
        } else if (const Action* action = m_Person.GetAction()) {
            Symbol candidates[5];
            int count = 0;
            for (int bit = 1; bit <= 16; bit <<= 1) {
                if (action->GetWalkSpeedFlags() & uint32_t(bit))
                    candidates[count++] = GetMovementAnim(bit);
            }
            if (count > 0)
                anim = candidates[Random::GetInt(0, count)];
            if (action->HasFlag(Action::Emergency) && m_Person.HasAnim(Symbol(ANIM_JOG)))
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
            if (WalkingHasCostume(m_Person, row.m_Costume)) {
                anim = Symbol(row.m_Anim);
                break;
            }
        }
    }
    // A walk the model has no clip for is a plain walk.
    if (!m_Person.HasAnim(anim))
        anim = Symbol(ANIM_WALK);
    m_MovementAnim = anim;
    // The follower paces and plans for the gait.
    if (PathfindComponent* follower = m_Person.GetPathfindComponent()) {
        int flags = follower->m_PathFlags;
        if (anim != Symbol(ANIM_WALK) || m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOG)))
            flags |= kWalkingPathFlagGait;
        else
            flags &= ~kWalkingPathFlagGait;
        follower->SetPathFlags(flags);
        follower->SetSpeed(GetMovementSpeed());
    }
}

Symbol ZebWalking::GetMovementAnim(int walkSpeedFlag) const
{
    switch (walkSpeedFlag) {
    case Action::WalkSpeedRandom: {
        if (!m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET)))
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

int ZebWalking::GetZebPathFlags() const
{
    const bool ghost = m_Person.IsType(Symbol(OBJECT_ABSTRACT_GHOST));
    int flags = 0;
    if (m_Person.HasAnim(Symbol(ANIM_POOL_SWIM)))
        flags = kWalkingPathFlagSwim | (ghost ? kWalkingPathFlagGhost : 0);
    else if (ghost)
        flags = kWalkingPathFlagGhost;
    const Phase& phase = m_Person.GetZebPhase();
    if (phase.LookupExtra<bool>("pathflag_doll", false))
        flags |= kWalkingPathFlagDoll;
    if (phase.GetID() == Symbol(PHASE_REPOSITION) || phase.GetID() == Symbol(PHASE_REPOSITION_CHECK))
        flags |= kWalkingPathFlagReposition;
    return flags;
}

void ZebWalking::StartOneShotMovementAnim(const Symbol& anim)
{
    m_Person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagLoop);
    m_Person.SetAnimation(anim, false);
    m_OneShotMovementAnim = anim;
}

void ZebWalking::RedirectPath(const Tile& tile)
{
    ActionData* entry = WalkingCommandEntry(m_Person);
    if (!entry)
        return;
    entry->m_ArgTile = tile;
    if (PathfindComponent* follower = m_Person.GetPathfindComponent())
        follower->SetDestination(TileToWorld(tile));
    m_Person.SetWalkToMarkerVisible(true);
}

void ZebWalking::InvalidatePathfinding()
{
    PathfindComponent* follower = m_Person.GetPathfindComponent();
    if (!follower)
        return;
    follower->Repath();
    if (m_Person.m_ZebState == Symbol(ZEB_STATE_WALKING) && follower->m_State == PathfindComponent::kStateMoving) {
        SelectMovementAnim();
        m_Person.SetAnimation(m_MovementAnim, false);
    }
}

void ZebWalking::SetWalkToMarkerVisible(bool show)
{
    if (!m_Scene || m_Scene->GetPlayerZeb() != static_cast<const IZebObject*>(&m_Person))
        return;
    const ActionData* entry = WalkingCommandEntry(m_Person);
    if (!entry || !entry->m_Action || entry->m_Action->GetID() != Symbol(ACTION_WALKTO))
        return;
    MapObject* marker = m_Scene->GetWalkToMarker();
    if (!marker)
        return;
    if (!show) {
        marker->Hide();
        return;
    }
    const PathfindComponent* follower = m_Person.GetPathfindComponent();
    if (follower && WalkingIsFinite(follower->m_Destination))
        marker->SetPos(follower->m_Destination);
    marker->Unhide();
}

bool ZebWalking::ZebCanWalkTo(const Point3& point) const
{
    ZebWorld* world = m_Person.GetZebWorld();
    if (!world || !WalkingIsFinite(point) || !WalkingIsFinite(m_Person.GetPos()))
        return false;
    const Point3& from = m_Person.GetPos();
    if (!world->PathFind(from, point, GetZebPathFlags(), static_cast<const IZebObject*>(&m_Person)).empty())
        return true;
    // The search gives no step for the own tile: the same or the
    // neighbouring tile counts when it is walkable.
    const float distance = std::fabs(point.getX() - from.getX()) + std::fabs(point.getZ() - from.getZ());
    return world->IsWorldPointWalkable(point) && distance <= kTileSize;
}

bool ZebWalking::ZebCanWalkTo(MapObject* object) const
{
    if (!object)
        return false;
    const OccupiedLock* held = WalkingHeldLock(m_Person, object);
    int slot = held && held->m_Slot != -1
                   ? held->m_Slot
                   : object->GetAppropriateInterestPoint(m_Person.GetPos(), true,
                                                         static_cast<const IZebObject*>(&m_Person),
                                                         m_Person.GetTypeDefinition());
    if (slot == -1)
        return false;
    return m_Person.ZebCanWalkTo(object->GetInterestPoint(slot));
}

void ZebWalking::QueueLeaveArea(const Symbol& destination)
{
    Symbol place = destination;
    ZebRecord* record = m_Person.GetZebRecord();
    if (place == Symbol() && record)
        place = record->GetHome();
    if (!m_Person.IsActive()) {
        if (record)
            record->SetMapLocation(place);
        return;
    }
    ZebWorld* world = m_Person.GetZebWorld();
    // The placed object's flag of the same name hides the class here.
    qf::app::House* house = world ? world->GetHouse().get() : nullptr;
    MapObject* exit = house ? house->GetExit() : nullptr;
    m_Person.QueueZebAction(Symbol(ACTION_LEAVEAREA), exit, Tile::NotSet, place, -1);
}

// ---- The person's walking operations ----

void ZebObject::ZebWalkTo(MapObject* target, const Point3& point) { m_Walking->ZebWalkTo(target, point); }
void ZebObject::ZebUpdateWalking(int frameMS) { m_Walking->ZebUpdateWalking(frameMS); }
float ZebObject::GetMovementSpeed() const { return m_Walking->GetMovementSpeed(); }
void ZebObject::SelectMovementAnim() { m_Walking->SelectMovementAnim(); }
Symbol ZebObject::GetMovementAnim(int walkSpeedFlag) const { return m_Walking->GetMovementAnim(walkSpeedFlag); }
int ZebObject::GetZebPathFlags() const { return m_Walking->GetZebPathFlags(); }
void ZebObject::StartOneShotMovementAnim(const Symbol& anim) { m_Walking->StartOneShotMovementAnim(anim); }
void ZebObject::RedirectPath(const Tile& tile) { m_Walking->RedirectPath(tile); }
void ZebObject::InvalidatePathfinding() { m_Walking->InvalidatePathfinding(); }
void ZebObject::SetWalkToMarkerVisible(bool show) { m_Walking->SetWalkToMarkerVisible(show); }
bool ZebObject::ZebCanWalkTo(const Point3& point) const { return m_Walking->ZebCanWalkTo(point); }
bool ZebObject::ZebCanWalkTo(MapObject* object) const { return m_Walking->ZebCanWalkTo(object); }
void ZebObject::QueueLeaveArea(const Symbol& destination) { m_Walking->QueueLeaveArea(destination); }

} // namespace qf::app
