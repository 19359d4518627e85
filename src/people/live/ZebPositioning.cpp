// Where a person stands and which way it faces: moving with the rooms'
// counts kept right, placement at and away from an object's interest point,
// the eased and animated turns, facing an object, and the searches for a
// clear line or direction around the person.
#include "people/live/ZebPositioning.h"

#include "people/live/ZebObject.h"

#include "definitions/Phase.h"
#include "game/ChoiceDistribution.h"
#include "house/live/Room.h"
#include "people/live/PathfindComponent.h"
#include "savegame/ObjectType.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <cmath>
#include <cstdlib>

namespace qf::app {

// A direction the person could face and how many tiles are clear along it.
struct facing_t {
    int m_Facing = 0;
    int m_Length = 0;
};

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The person's own tile mark and the occupancy count of other people.
constexpr int kPositioningSnapForbidden = 0x7080;
constexpr int kPositioningSnapRings = 3;
constexpr uint32_t kPositioningOccupancy = ZebWorld::kAttributeOccupancyMask;
// A reposition flag that says the person needs no move at all; the data
// names no bit for it, so only a program value carries it.
constexpr uint32_t kPositioningNoReposition = 0x10;
// Heights above the floor of a person up high: on a chair, or on anything
// else it climbed.
constexpr float kPositioningUpHighOnChair = 15.6f;
constexpr float kPositioningUpHighElsewhere = 26.7f;
// The eased turn's rate: a share of the remaining angle per second, faster
// for a person in a hurry.
constexpr float kPositioningTurnShare = 0.65f;
constexpr float kPositioningTurnRate = 15.0f;
constexpr float kPositioningTurnRateFast = 35.0f;
constexpr uint32_t kPositioningFastTurnFlag = 0x40000;
// The walking turn's rate of the override angle.
constexpr float kPositioningWalkTurnRate = 4.5f;
// Turns up to this many degrees are eased; beyond it a turn animation plays,
// a half turn beyond kPositioningHalfTurn.
constexpr int kPositioningEasedTurn = 70;
constexpr int kPositioningHalfTurn = 135;
// Flag 0x80 asks for a looped animation, which a turn is not.
constexpr uint32_t kPositioningLoopFlag = MapObject::kRuntimeFlagLoop;
// Set once a spin change has swapped the costume half-way; starting the
// next animation clears it.
constexpr uint32_t kPositioningSpinChangeDone = MapObject::kRuntimeFlagAnimStarted;
// Facing an interest point needs the person within a tile of it.
constexpr float kPositioningFaceDistanceSquared = 1024.0f;
// A clear line is followed for at most this many steps.
constexpr int kPositioningClearLineSteps = 21;
constexpr int kPositioningFrisbeeReach = 7;
constexpr int kPositioningFrisbeeMinimum = 2;

// An angle in degrees brought into (-180, 180]; an angle that is not finite
// gives 0, so that a damaged angle cannot stall the turn.
float PositioningNormalise(float angle)
{
    // An angle in range is its own remainder; every turning person asks
    // several times a frame.
    if (angle > -180.0f && angle <= 180.0f)
        return angle;
    if (!std::isfinite(angle))
        return 0.0f;
    float wrapped = std::fmod(angle, 360.0f);
    if (wrapped > 180.0f)
        wrapped -= 360.0f;
    else if (wrapped <= -180.0f)
        wrapped += 360.0f;
    return wrapped;
}

int PositioningSign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// One step of a turn from angle towards target: across the +-180 seam the
// step keeps going the short way round.
float PositioningStepTowards(float angle, float target, float delta, float step)
{
    if (target < -90.0f && angle > 90.0f)
        return PositioningNormalise(angle + step);
    if (target > 90.0f && angle < -90.0f)
        return PositioningNormalise(angle - step);
    return PositioningNormalise(angle + float(PositioningSign(delta)) * step);
}

bool PositioningIsFinite(const Point3& point)
{
    return std::isfinite(point.getX()) && std::isfinite(point.getY()) && std::isfinite(point.getZ());
}

Tile PositioningStep(const Tile& tile, int dx, int dz)
{
    return Tile(int32_t(int64_t(tile.m_X) + dx), int32_t(int64_t(tile.m_Z) + dz), tile.m_Floor);
}

} // namespace

ZebPositioning::ZebPositioning(ZebObject& person) : m_Person(person) {}

// ---- Moving -------------------------------------------------------------

void ZebPositioning::Reposition(const Point3& position, int facing)
{
    // Rooms are made of tiles: a step within the tile, as most frames of a
    // walk are, leaves the person in its room. The move keeps the tile of
    // the new position, so the rooms are looked up by the two tiles after it.
    const Tile tileBefore = m_Person.GetTilePosition();
    m_Person.MapObject::Reposition(position, facing);
    const Tile tileAfter = m_Person.GetTilePosition();
    if (tileAfter == tileBefore)
        return;
    const ZebWorld* world = m_Person.GetZebWorld();
    const std::shared_ptr<Room> before = world ? world->GetRoomAt(tileBefore) : nullptr;
    const std::shared_ptr<Room> after = world ? world->GetRoomAt(tileAfter) : nullptr;
    if (before == after)
        return;
    if (before)
        before->RemoveZeb(&m_Person);
    if (after)
        after->AddZeb(&m_Person);
    m_Person.UpdateTint();
}

void ZebPositioning::SnapToWalkableLocation()
{
    ZebWorld* world = m_Person.GetZebWorld();
    if (world == nullptr)
        return;
    // The person's own mark would make its own tile look taken.
    m_Person.ApplyPathfindOccupiedFootprint(false);
    Point3 spot(0.0f);
    if (world->FindWalkableLocationNearby(m_Person.GetPos(), 0, kPositioningSnapRings, 0, kPositioningSnapForbidden,
                                          spot))
        m_Person.Reposition(spot, m_Person.GetFacing());
    m_Person.ApplyPathfindOccupiedFootprint(true);
}

bool ZebPositioning::RepositionFromInterestPoint(const Tile& relative, int ipFacing, MapObject* object, bool entering)
{
    const ObjectType* type = object ? object->GetTypeDefinition() : nullptr;
    if (type == nullptr)
        return false;
    const uint32_t flags = type->GetRepositionFlags();
    if (flags == 0)
        return false;
    if (flags == kPositioningNoReposition)
        return true;
    if ((flags & ObjectType::OffsetOrigin) != 0) {
        const Point3 base(float(relative.m_X) * kTileSize + kTileSize / 2,
                          float(relative.m_Floor) * kStoreyHeight,
                          float(relative.m_Z) * kTileSize + kTileSize / 2);
        return RepositionFromIPOffsetOrigin(base, ipFacing, object, entering);
    }
    if ((flags & (ObjectType::IPInfront | ObjectType::IPBehind)) == 0)
        return false;
    // In front: step towards the point's facing on the way in, away from it
    // on the way out; behind the other way round.
    const bool inFront = (flags & ObjectType::IPInfront) != 0;
    const int step = entering == inFront ? 1 : -1;
    const Tile own = object->GetTilePosition();
    const Tile tile(int32_t(int64_t(own.m_X) + relative.m_X + step * Facing::GetOffsetX(ipFacing)),
                    int32_t(int64_t(own.m_Z) + relative.m_Z + step * Facing::GetOffsetZ(ipFacing)), own.m_Floor);
    m_Person.Reposition(TileToWorld(tile), m_Person.GetFacing());
    return true;
}

bool ZebPositioning::RepositionFromIPOffsetOrigin(const Point3& offsetBase, int facing, MapObject* object,
                                                  bool entering)
{
    const ObjectType* type = object ? object->GetTypeDefinition() : nullptr;
    if (type == nullptr)
        return false;
    const Vector3 offset = Facing::GetFacingOffset(
        Vector3(float(type->GetExtraData<int32_t>("offset_x", 0)), 0.0f, float(type->GetExtraData<int32_t>("offset_z", 0))),
        object->GetFacing());
    const Point3& at = m_Person.GetPos();
    const float sign = entering ? -1.0f : 1.0f;
    const Point3 position(at.getX() + sign * offsetBase.getX() - sign * offset.getX() * kTileSize,
                          at.getY() + offsetBase.getY(),
                          at.getZ() + sign * offsetBase.getZ() - sign * offset.getZ() * kTileSize);
    // A damaged base (not finite) leaves the person where it stands.
    if (!PositioningIsFinite(position))
        return false;
    int newFacing = facing;
    if (entering) {
        const int rotation = Facing::MultiplyRotations(Facing::FacingToRotation(object->GetFacing()),
                                                       type->GetExtraData<int32_t>("offset_facing", 0));
        newFacing = Facing::RotationToFacing(rotation);
    }
    m_Person.Reposition(position, newFacing);
    m_Person.SnapFacingAngle();
    return true;
}

void ZebPositioning::RepositionForUpHigh()
{
    Point3 position = TileToWorld(m_Person.GetTilePositionInFront(1));
    if (m_Person.m_Posture == Symbol(POSTURE_UP_HIGH)) {
        const MapObject* target = m_Person.GetZebActionArg1();
        const bool chair = target && target->IsType(Symbol(OBJECT_ABSTRACT_CHAIR));
        position.setY(position.getY() + (chair ? kPositioningUpHighOnChair : kPositioningUpHighElsewhere));
    }
    m_Person.SetPos(position);
}

void ZebPositioning::RepositionToObject(MapObject* object)
{
    if (object == nullptr)
        return;
    const int slot = object->GetClosestInterestPoint(m_Person.GetPos(), false, &m_Person, m_Person.GetTypeDefinition());
    if (slot < 0)
        return;
    m_Person.Reposition(object->GetInterestPoint(slot), object->GetInterestPointFacing(slot));
    m_Person.SnapFacingAngle();
    m_Person.SetAnimation(Symbol(m_Person.IsInPool() ? ANIM_POOL_IDLE : ANIM_IDLE), false);
}

// ---- The facing angle ------------------------------------------------------

float ZebPositioning::GetFacingAngle() const
{
    return m_Person.GetFacingOverrideMode() != 0 ? m_Person.MapObject::GetFacingAngle() : m_Person.m_FacingAngle;
}

void ZebPositioning::SnapFacingAngle()
{
    m_Person.m_FacingAngle = float(Facing::FacingToRotation(m_Person.GetFacing()));
}

void ZebPositioning::UpdateFacing(int frameMS)
{
    float target = float(Facing::FacingToRotation(m_Person.GetFacing()));
    // A turn animation turns the body itself; the angle waits where the
    // animation will end.
    if (m_Person.m_ZebState == Symbol(ZEB_STATE_FACING_ANIMATION)) {
        if (m_Person.m_CurrentAnim == Symbol(ANIM_TURN90_LEFT))
            target -= 90.0f;
        else if (m_Person.m_CurrentAnim == Symbol(ANIM_TURN90_RIGHT))
            target += 90.0f;
        else if (m_Person.m_CurrentAnim == Symbol(ANIM_TURN180))
            target += 180.0f;
    }
    target = PositioningNormalise(target);
    if (!std::isfinite(m_Person.m_FacingAngle)) {
        m_Person.m_FacingAngle = target;
        return;
    }
    const float delta = PositioningNormalise(target - m_Person.m_FacingAngle);
    const float rate =
        m_Person.GetRuntimeFlag(kPositioningFastTurnFlag) ? kPositioningTurnRateFast : kPositioningTurnRate;
    const float step = std::fabs(delta) * kPositioningTurnShare * rate * float(frameMS) / 1000.0f;
    const float turned = PositioningStepTowards(m_Person.m_FacingAngle, target, delta, step);
    // A step past the target ends on it.
    m_Person.m_FacingAngle =
        PositioningSign(PositioningNormalise(target - turned)) != PositioningSign(delta) ? target : turned;
}

void ZebPositioning::UpdateInterpolatedTurn(int frameMS)
{
    const float angle = PositioningNormalise(m_Person.GetFacingOverrideAngle());
    const float target = float(Facing::FacingToRotation(m_Person.GetFacing()));
    const float delta = PositioningNormalise(target - angle);
    const float step = std::fabs(delta) * kPositioningWalkTurnRate * float(frameMS) / 1000.0f;
    m_Person.SetOverrideFacingAngle(PositioningStepTowards(angle, target, delta, step));
}

bool ZebPositioning::StartAnimatedTurn()
{
    if (!m_Person.HasAnim(Symbol(ANIM_TURN90_LEFT)))
        return false;
    const int turn = int(
        PositioningNormalise(float(Facing::FacingToRotation(m_Person.GetFacing()) - int(m_Person.GetFacingAngle()))));
    if (std::abs(turn) <= kPositioningEasedTurn)
        return false;
    m_Person.UnsetRuntimeFlag(kPositioningLoopFlag);
    Symbol anim(ANIM_TURN180);
    if (turn < 0 && turn >= -kPositioningHalfTurn)
        anim = Symbol(ANIM_TURN90_RIGHT);
    else if (turn > 0 && turn <= kPositioningHalfTurn)
        anim = Symbol(ANIM_TURN90_LEFT);
    m_Person.SetAnimation(anim, false);
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_FACING_ANIMATION));
    return true;
}

void ZebPositioning::ZebUpdateFacingAnimation(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    if (m_Person.m_CurrentAnim == Symbol(ANIM_SPINCHANGE) && !m_Person.GetRuntimeFlag(kPositioningSpinChangeDone)) {
        const AnimPlayer3D* player = m_Person.GetModel() ? m_Person.GetModel()->GetAnimPlayer() : nullptr;
        if (player && int64_t(player->GetAnimTime()) * 2 > int64_t(player->GetAnimDuration())) {
            m_Person.SetRuntimeFlag(kPositioningSpinChangeDone, true);
            m_Person.HandleSpinChangeCostume();
        }
    }
    if (m_Person.IsAnimating3D())
        return;
    m_Person.SetRuntimeFlag(kPositioningSpinChangeDone, false);
    m_Person.SnapFacingAngle();
    const Symbol phase = m_Person.GetZebPhaseID();
    if (phase != Symbol(PHASE_WALK_TO) && phase != Symbol(PHASE_WALK)) {
        m_Person.EndZebPhase(false);
        return;
    }
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_WALKING));
    m_Person.SelectMovementAnim();
    if (PathfindComponent* follower = m_Person.GetPathfindComponent())
        follower->SetPosition(m_Person.GetPos());
    m_Person.ZebUpdateWalking(frameMS);
    if (m_Person.m_ZebState == Symbol(ZEB_STATE_WALKING) && m_Person.IsInPool() && m_Person.PoolIsTooDirty())
        m_Person.FailZebPhase(false);
}

// ---- Facing an object ------------------------------------------------------

bool ZebPositioning::SetFacingFromSpecificInterestPoint(MapObject* object, int slot)
{
    if (object == nullptr || slot < 0 || slot >= object->GetInterestPointCount())
        return false;
    const Point3 point = object->GetInterestPoint(slot);
    const Vector3 apart = point - m_Person.GetPos();
    if (Vectormath::Aos::lengthSqr(apart) >= kPositioningFaceDistanceSquared)
        return false;
    int facing = object->GetInterestPointFacing(slot);
    // A pet lies in a bed the other way round.
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_PET)) && object->IsType(Symbol(OBJECT_ABSTRACT_BED)))
        facing = Facing::RotationToFacing(Facing::MultiplyRotations(Facing::FacingToRotation(facing), 180));
    m_Person.SetFacingDir(facing);
    return true;
}

bool ZebPositioning::SetFacingFromInterestPointSpecialCase(MapObject* object)
{
    if (object == nullptr || !object->IsType(Symbol(OBJECT_ABSTRACT_STAIRS)))
        return false;
    for (int slot = 0; slot < object->GetInterestPointCount(); ++slot) {
        if (object->GetInterestPointType(slot) != Symbol(STAIR_EXIT) && SetFacingFromSpecificInterestPoint(object, slot))
            return true;
    }
    return false;
}

bool ZebPositioning::SetFacingFromInterestPoint(MapObject* object)
{
    if (object != nullptr) {
        const OccupiedLock lock = m_Person.GetOccupiedObject(object);
        if (lock.m_Valid && SetFacingFromSpecificInterestPoint(object, lock.m_Slot))
            return true;
        if (SetFacingFromInterestPointSpecialCase(object))
            return true;
    }
    // A copy: facing never changes the locks, but the list is the person's.
    const std::vector<OccupiedLock> locks = m_Person.m_OccupiedObjects;
    for (const OccupiedLock& lock : locks) {
        if (lock.m_Valid && SetFacingFromSpecificInterestPoint(lock.m_Object, lock.m_Slot))
            return true;
    }
    return false;
}

// ---- Clear lines and directions --------------------------------------------

int ZebPositioning::GetClearPathLength(const Tile& from, const Tile& to) const
{
    const ZebWorld* world = m_Person.GetZebWorld();
    if (world == nullptr || from.m_Floor != to.m_Floor)
        return 0;
    const int64_t dx = std::llabs(int64_t(to.m_X) - from.m_X);
    const int64_t dz = std::llabs(int64_t(to.m_Z) - from.m_Z);
    const int sx = to.m_X > from.m_X ? 1 : (to.m_X < from.m_X ? -1 : 0);
    const int sz = to.m_Z > from.m_Z ? 1 : (to.m_Z < from.m_Z ? -1 : 0);
    int64_t error = dx - dz;
    Tile previous = from;
    Tile current = from;
    for (int i = 0; i <= kPositioningClearLineSteps; ++i) {
        if (!world->IsWorldTileWalkableFrom(previous, current, false))
            return i - 1;
        if (current == to)
            return i;
        const int64_t twice = 2 * error;
        Tile next = current;
        if (twice > -dz) {
            error -= dz;
            next = PositioningStep(next, sx, 0);
        }
        if (twice < dx) {
            error += dx;
            next = PositioningStep(next, 0, sz);
        }
        previous = current;
        current = next;
    }
    return 0;
}

int ZebPositioning::GetClearFrisbeeThrowDir(int& length) const
{
    const Tile own = m_Person.GetTilePosition();
    Random::ChoiceDistribution<facing_t> choices;
    for (int facing = Facing::FACING_X_POS; facing <= Facing::FACING_Z_NEG; ++facing) {
        const Tile far = PositioningStep(own, Facing::GetOffsetX(facing) * kPositioningFrisbeeReach,
                                         Facing::GetOffsetZ(facing) * kPositioningFrisbeeReach);
        const int clear = GetClearPathLength(own, far);
        if (clear >= kPositioningFrisbeeMinimum)
            choices.Add(float(clear), facing_t{facing, clear});
    }
    const int slot = choices.GetRandomSlot();
    if (slot < 0) {
        length = 0;
        return Facing::FACING_X_POS;
    }
    const facing_t& chosen = choices.GetItem(size_t(slot));
    length = chosen.m_Length;
    return chosen.m_Facing;
}

int ZebPositioning::GetClearFacingDir(bool allowDiagonal) const
{
    const ZebWorld* world = m_Person.GetZebWorld();
    if (world == nullptr)
        return -1;
    const Tile own = m_Person.GetTilePosition();
    const int facing = m_Person.GetFacing();
    const Tile ahead = PositioningStep(own, Facing::GetOffsetX(facing), Facing::GetOffsetZ(facing));
    if (world->IsWorldTileWalkableFrom(own, ahead, false) && (world->GetAttribute(ahead) & kPositioningOccupancy) == 0 &&
        (facing <= Facing::FACING_Z_NEG || allowDiagonal))
        return facing;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dz = -1; dz <= 1; ++dz) {
            if (dx == 0 && dz == 0)
                continue;
            if (!allowDiagonal && dx != 0 && dz != 0)
                continue;
            const Tile next = PositioningStep(own, dx, dz);
            if ((world->GetAttribute(next) & kPositioningOccupancy) != 0)
                continue;
            if (world->IsWorldTileWalkableFrom(own, next, false))
                return Facing::GetFacingFromOffset(dx, dz);
        }
    }
    return -1;
}

// ---- The person's positioning and facing operations ----

void ZebObject::Reposition(const Point3& position, int facing) { m_Positioning->Reposition(position, facing); }
void ZebObject::SnapToWalkableLocation() { m_Positioning->SnapToWalkableLocation(); }
bool ZebObject::RepositionFromInterestPoint(const Tile& relative, int ipFacing, MapObject* object, bool entering)
{
    return m_Positioning->RepositionFromInterestPoint(relative, ipFacing, object, entering);
}
void ZebObject::RepositionForUpHigh() { m_Positioning->RepositionForUpHigh(); }
void ZebObject::RepositionToObject(MapObject* object) { m_Positioning->RepositionToObject(object); }
float ZebObject::GetFacingAngle() const { return m_Positioning->GetFacingAngle(); }
void ZebObject::SnapFacingAngle() { m_Positioning->SnapFacingAngle(); }
void ZebObject::UpdateFacing(int frameMS) { m_Positioning->UpdateFacing(frameMS); }
void ZebObject::UpdateInterpolatedTurn(int frameMS) { m_Positioning->UpdateInterpolatedTurn(frameMS); }
bool ZebObject::StartAnimatedTurn() { return m_Positioning->StartAnimatedTurn(); }
void ZebObject::ZebUpdateFacingAnimation(int frameMS) { m_Positioning->ZebUpdateFacingAnimation(frameMS); }
bool ZebObject::SetFacingFromSpecificInterestPoint(MapObject* object, int slot)
{
    return m_Positioning->SetFacingFromSpecificInterestPoint(object, slot);
}
bool ZebObject::SetFacingFromInterestPoint(MapObject* object)
{
    return m_Positioning->SetFacingFromInterestPoint(object);
}
int ZebObject::GetClearFrisbeeThrowDir(int& length) const { return m_Positioning->GetClearFrisbeeThrowDir(length); }
int ZebObject::GetClearFacingDir(bool allowDiagonal) const { return m_Positioning->GetClearFacingDir(allowDiagonal); }

} // namespace qf::app
