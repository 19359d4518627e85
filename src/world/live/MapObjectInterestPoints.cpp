// The spots from which people use a placed object: their tiles, positions
// and facings from the object's type, turned with the object.
#include "world/live/MapObject.h"

#include "game/Random.h"
#include "people/IZebObject.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <cmath>
#include <limits>
#include <set>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

// A person's rotation snapped to a quarter turn: toward zero for positive
// angles, away from it for negative ones (45 -> 0, -45 -> -90).
int InterestPointQuarterTurn(int rotation)
{
    // Integer division drops the remainder, so 89 gives 0 and 135 gives 90.
    if (rotation >= 0)
        return rotation / 90 * 90;
    // Adding 89 before dividing rounds the magnitude up to the next quarter: -91 becomes -(180 /
    // 90 * 90) = -180, while an exact -90 stays -90 because 179 / 90 is 1.
    return -((-rotation + 89) / 90 * 90);
}

// Rounds to the nearest whole number, because a sine or cosine of a quarter turn is not exact in
// floating point: a plain cast would turn 0.9999 into 0 and lose a tile.
int32_t InterestPointRound(double value)
{
    return int32_t(std::lround(value));
}

// The person as a placed object (people are both); null without one.
const MapObject* InterestPointPersonObject(const IZebObject* person)
{
    // A null person gives null too, so callers test the result rather than the argument.
    return dynamic_cast<const MapObject*>(person);
}

// The square root is left out since comparing squares gives the same order. Scores built from this
// are therefore in squared units.
float InterestPointDistanceSquared(const Point3& a, const Point3& b)
{
    const float dx = a.getX() - b.getX();
    const float dy = a.getY() - b.getY();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

// The object's own list takes precedence over the type's. Null means either that the object has
// its own points or that it has no type; the callers then turn to m_InterestPoints, having checked
// the index against GetInterestPointCount first.
const ObjectType* MapObject::GetInterestPointDefinition() const
{
    return m_InterestPoints.empty() ? GetFootprintDefinition() : nullptr;
}

// Counts the same list that the other methods read from. With neither own points nor a type the
// count is 0, so every index fails their range checks.
int MapObject::GetInterestPointCount() const
{
    if (const ObjectType* type = GetInterestPointDefinition())
        return int(type->m_InterestPoints.size());
    return static_cast<int>(m_InterestPoints.size());
}

// Points from the object's own list have no type here: they give the empty symbol, just as an
// index out of range does.
Symbol MapObject::GetInterestPointType(int index) const
{
    const ObjectType* type = GetInterestPointDefinition();
    if (!type || index < 0 || index >= GetInterestPointCount())
        return Symbol();
    return type->GetInterestPoint(index).m_Type;
}

// The lowest matching index wins, and -1 means none. Asking for the empty symbol matches index 0
// of an object with its own points, since those all answer with it.
int MapObject::GetInterestPointWithType(const Symbol& wanted) const
{
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (GetInterestPointType(i) == wanted)
            return i;
    }
    return -1;
}

// The offset counts from the object's own tile, after turning. Tile::Zero comes back for a bad
// index and for own points as well, so it can't be told from a point that really lies at offset
// zero.
Tile MapObject::GetRelativeInterestPoint(int index) const
{
    const ObjectType* type = GetInterestPointDefinition();
    if (!type || index < 0 || index >= GetInterestPointCount())
        return Tile::Zero;
    const ObjectType::InterestPoint& point = type->GetInterestPoint(index);
    int32_t width = 1;
    int32_t depth = 1;
    GetTypeFootprintSize(width, depth);
    return Facing::TransformObjectOffset(Tile(point.m_X, point.m_Y, point.m_Floor), m_Facing, width, depth);
}

// Own points hold finished world positions and are returned untouched. A type's point is a tile
// offset that is turned by the facing, added to the object's tile and converted to world space. A
// bad index gives the object's own position.
Point3 MapObject::GetInterestPoint(int index) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return m_Position;
    const ObjectType* type = GetInterestPointDefinition();
    if (!type)
        return m_InterestPoints[static_cast<size_t>(index)].m_Position;
    const ObjectType::InterestPoint& point = type->GetInterestPoint(index);
    Tile offset;
    // People and autonomous actors turn their points about their own tile, without a footprint. At
    // 90 degrees the point (1, 0) becomes (0, -1): x is cos 90 = 0 and y is -sin 90 = -1.
    if (IsType(SYMBOL_OBJECT_ABSTRACT_ZEB) || IsType(SYMBOL_OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) {
        // Snapping to a quarter turn first keeps the turned offset on whole tiles; at 45 degrees
        // (1, 0) would land between tiles.
        const double theta = double(InterestPointQuarterTurn(Facing::FacingToRotation(m_Facing))) *
                             3.14159265358979323846 / 180.0;
        const double x = point.m_X;
        const double y = point.m_Y;
        offset = Tile(InterestPointRound(x * std::cos(theta) + y * std::sin(theta)),
                      InterestPointRound(y * std::cos(theta) - x * std::sin(theta)), point.m_Floor);
    } else {
        int32_t width = 1;
        int32_t depth = 1;
        // Doors are turned as if they covered a single tile, whatever footprint their type has.
        if (!IsType(SYMBOL_OBJECT_ABSTRACT_DOOR))
            GetTypeFootprintSize(width, depth);
        offset = Facing::TransformObjectOffset(Tile(point.m_X, point.m_Y, point.m_Floor), m_Facing, width, depth);
    }
    const Tile own = GetTilePosition();
    // The sums are made in 64 bits so that the addition itself can't overflow. The offset's second
    // coordinate, the type's m_Y, runs along the ground as the tile's m_Z.
    const Tile target(int32_t(int64_t(own.m_X) + offset.m_X), int32_t(int64_t(own.m_Z) + offset.m_Z),
                      int32_t(int64_t(own.m_Floor) + offset.m_Floor));
    return TileToWorld(target);
}

// An own point's facing is already absolute, while a type's is relative and is combined with the
// object's rotation. Only people have that rotation snapped here, to match the quarter turn used
// for their positions. A bad index gives the object's own facing.
int MapObject::GetInterestPointFacing(int index) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return m_Facing;
    const ObjectType* type = GetInterestPointDefinition();
    if (!type)
        return m_InterestPoints[static_cast<size_t>(index)].m_Facing;
    int rotation = Facing::FacingToRotation(m_Facing);
    if (IsType(SYMBOL_OBJECT_ABSTRACT_ZEB))
        rotation = InterestPointQuarterTurn(rotation);
    return Facing::RotationToFacing(Facing::MultiplyRotations(type->GetInterestPoint(index).m_Facing, rotation));
}

// Returns the first walkable index or -1. Own points rely on their stored m_Walkable flag; a
// type's points are tested in the world at each call, and without a world none of them counts as
// walkable.
int MapObject::GetWalkableInterestPoint() const
{
    const ObjectType* type = GetInterestPointDefinition();
    const ZebWorld* world = type ? GetZebWorld() : nullptr;
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        const bool walkable = type ? world && world->IsWorldPointWalkable(GetInterestPoint(i))
                                   : m_InterestPoints[static_cast<size_t>(i)].m_Walkable;
        if (walkable)
            return i;
    }
    return -1;
}

// This overload tests walkability alone and ignores its other arguments. Occupancy, holder types
// and reachability are handled by the overload that takes an IZebObject and an ObjectType, so the
// argument types at the call decide how strict the answer is.
bool MapObject::IsInterestPointAppropriate(int index, bool flag, ZebObject* zeb, const Symbol& type, bool flag2) const
{
    (void)flag;
    (void)zeb;
    (void)type;
    (void)flag2;
    if (index < 0 || index >= GetInterestPointCount())
        return false;
    if (!GetInterestPointDefinition())
        return m_InterestPoints[static_cast<size_t>(index)].m_Walkable;
    const ZebWorld* world = GetZebWorld();
    return world && world->IsWorldPointWalkable(GetInterestPoint(index));
}

// The search begins at the given index, so a caller can pass the last result plus one to continue.
// A negative start means 0, and a start beyond the last point gives -1.
int MapObject::GetAppropriateInterestPoint(int point, bool flag, ZebObject* zeb, const Symbol& type) const
{
    for (int i = point < 0 ? 0 : point; i < GetInterestPointCount(); ++i) {
        if (IsInterestPointAppropriate(i, flag, zeb, type, false))
            return i;
    }
    return -1;
}

// ---- Occupancy ------------------------------------------------------------

bool MapObject::IsHeldBy(const IZebObject* person) const
{
    // A null person never matches, even if a lock without a holder is in the list.
    for (const OccupiedLock& lock : m_Occupants) {
        if (person && lock.m_Holder == person)
            return true;
    }
    return false;
}

// Tells whether one more lock may be added. It doesn't know who is asking, so OccupiedCapture
// deals separately with a person who already has one.
bool MapObject::CanOccupy() const
{
    const bool held = !m_Occupants.empty();
    if (IsType(SYMBOL_OBJECT_ABSTRACT_DOG_FRISBEE)) {
        // Only while it lies still: a thrown frisbee plays its flight. A
        // model that has played nothing yet lies still too.
        const AnimPlayer3D* player = m_Model ? m_Model->GetAnimPlayer() : nullptr;
        const bool still = !player || player->m_CurrentAnim == Symbol() || player->m_CurrentAnim == SYMBOL_ANIM_IDLE;
        return !held && still;
    }
    // Objects flagged OccupiedNever accept every capture, however many locks they already have.
    if (HasObjectFlag(OccupiedNever) || !held)
        return true;
    if (!HasObjectFlag(OccupiedMulti))
        return false;
    const ObjectType* type = GetFootprintDefinition();
    // The limit is the type's m_OccupiedCount: with 2, one existing lock leaves room for another
    // and two refuse a third. An object without a type can't be shared.
    if (!type || int64_t(m_Occupants.size()) >= type->m_OccupiedCount)
        return false;
    // The first occupant decides whether a second may join: someone swinging alone keeps the
    // swing. The list can't be empty here, since an object that isn't held has returned above.
    if (IsType(SYMBOL_OBJECT_TODDLER_SWING)) {
        const IZebObject* first = m_Occupants.front().m_Holder;
        return !first || first->GetZebActionID() != SYMBOL_ACTION_PLAY_SWING_SINGLE;
    }
    return true;
}

// If there is no room, the call still succeeds for a person who already holds a lock here, but
// adds no entry and leaves the passed lock as it was. The index is stored without a range check.
bool MapObject::OccupiedCapture(int index, IZebObject* person, OccupiedLock& lock)
{
    if (!CanOccupy())
        return IsHeldBy(person);
    lock.m_Holder = person;
    lock.m_Object = this;
    lock.m_Slot = index;
    lock.m_Valid = true;
    // The list keeps its own copy of the lock, which is why OccupiedRelease finds it by holder and
    // slot and not by address.
    m_Occupants.push_back(lock);
    return true;
}

// Removes only the first entry with the same holder and slot, so two captures need two releases.
// An unknown lock changes nothing, and the caller's lock keeps its fields, m_Valid included.
void MapObject::OccupiedRelease(const OccupiedLock& lock)
{
    for (auto it = m_Occupants.begin(); it != m_Occupants.end(); ++it) {
        if (it->m_Holder == lock.m_Holder && it->m_Slot == lock.m_Slot) {
            // Erasing invalidates the iterator, so the loop must not go on after this.
            m_Occupants.erase(it);
            return;
        }
    }
}

IZebObject* MapObject::GetFirstOccupant() const
{
    for (const OccupiedLock& lock : m_Occupants) {
        if (lock.m_Holder)
            return lock.m_Holder;
    }
    return nullptr;
}

// The first lock on the slot decides, and one without a holder counts as free.
bool MapObject::IsOccupied(int index) const
{
    for (const OccupiedLock& lock : m_Occupants) {
        if (lock.m_Slot == index)
            return lock.m_Holder != nullptr;
    }
    return false;
}

// ---- In use, for build mode ---------------------------------------------------

bool MapObject::BuildInUse(bool includeCots) const
{
    // With includeCots false, a cot's locks are ignored and a person in it counts only while busy.
    // The remaining tests still apply to it.
    const bool cot = IsType(SYMBOL_OBJECT_ABSTRACT_COT);
    if (!m_Occupants.empty() && (includeCots || !cot))
        return true;
    if (IsType(SYMBOL_OBJECT_ABSTRACT_DOOR) && m_StateNumber != 0)
        return true;
    // A planted seed is the garden plants' to tell; until they are built a
    // stake tells by its state.
    if (IsType(SYMBOL_OBJECT_GARDEN_STAKE) && m_StateNumber == 1)
        return true;
    if (IsType(SYMBOL_OBJECT_ABSTRACT_STOVE) && !GetPersistentValue("meal_made", "").empty())
        return true;
    // An object standing on a benchtop makes the benchtop in use too. The nested call passes true,
    // so an occupied cot there counts whatever the caller asked for.
    if (IsBenchtopSupplier()) {
        for (const MapObject* child : m_BenchtopChildren) {
            if (child && child->BuildInUse(true))
                return true;
        }
    }
    // Finds people whose posture is tied to this object even if no lock in m_Occupants names them.
    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
        for (const IZebObject* person : scene->GetActiveZebObjects()) {
            if (!person || person->GetPostureObject() != this)
                continue;
            if (includeCots || !cot || person->IsBusy())
                return true;
        }
    }
    // For a stereo or TV being switched on decides, so their timers are not considered; for other
    // objects a pending timer is enough.
    if (IsType(SYMBOL_OBJECT_ABSTRACT_STEREO) || IsType(SYMBOL_OBJECT_ABSTRACT_TV))
        return IsTurnedOn();
    return !m_Timers.empty();
}

// ---- Chairs --------------------------------------------------------------

bool MapObject::ChairIsSittable(ZebObject* zeb, int index) const
{
    (void)zeb;
    // Without a world or a scene nothing can be tested, and the chair counts as not sittable.
    const ZebWorld* world = GetZebWorld();
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!world || !scene)
        return false;
    const Tile own = GetTilePosition();
    const Tile front(own.m_X + Facing::GetOffsetX(m_Facing), own.m_Z + Facing::GetOffsetZ(m_Facing), own.m_Floor);
    Point3 target = TileToWorld(front);
    // A negative index keeps the tile in front of the chair as the target; otherwise the chosen
    // point replaces it.
    if (index >= 0)
        target = GetInterestPoint(index);
    const Tile targetTile = WorldToTile(target);
    // Reached from the seat: a wall between the two tiles rules it out.
    if (!world->IsWorldPointWalkableFrom(target, m_Position, true))
        return false;
    // An object on the target tile blocks the seat unless a table is there, as people sit down at
    // tables.
    if ((world->GetAttribute(targetTile) & ATTRIB_OBJECT) != 0 &&
        !scene->IsObjectAt(SYMBOL_OBJECT_ABSTRACT_TABLE, target, true))
        return false;
    const Tile behind(own.m_X - Facing::GetOffsetX(m_Facing), own.m_Z - Facing::GetOffsetZ(m_Facing), own.m_Floor);
    // Points other than the one behind the chair need no more than the tests above.
    if (index < 0 || targetTile != behind)
        return true;
    // Sat on from behind: only at a table, and pulled out beside another
    // chair.
    if (!scene->GetObjectAtByType(SYMBOL_OBJECT_ABSTRACT_TABLE, front, false))
        return false;
    // Looks 32 units to either side, turned with the chair. One side is enough, but it must be
    // both reachable from the seat and hold a chair.
    for (const float side : { 32.0f, -32.0f }) {
        const Point3 point = m_Position + Facing::GetFacingOffset(Vector3(side, 0.0f, 0.0f), m_Facing);
        if (world->IsWorldPointWalkableFrom(point, m_Position, true) &&
            scene->IsObjectAt(SYMBOL_OBJECT_ABSTRACT_CHAIR, point, false))
            return true;
    }
    return false;
}

// ---- Choosing a point -------------------------------------------------------

bool MapObject::IsInterestPointAppropriate(int index, bool exclusive, const IZebObject* person,
                                           const ObjectType* holderType, bool requireType) const
{
    if (index < 0 || index >= GetInterestPointCount())
        return false;
    if (IsType(SYMBOL_OBJECT_ABSTRACT_CHAIR) && !ChairIsSittable(nullptr, index))
        return false;
    // The person's own lock doesn't stand in the way, so somebody already using a point can be
    // tested for it again. Only the first lock on the slot is looked at.
    if (exclusive) {
        for (const OccupiedLock& lock : m_Occupants) {
            if (lock.m_Slot != index)
                continue;
            if (lock.m_Holder && lock.m_Holder != person)
                return false;
            break;
        }
    }
    const ObjectType* type = GetInterestPointDefinition();
    // The holder rules come from the type, so own points skip them even when requireType is set.
    // With requireType, a point without a type is refused as well.
    if (holderType && type) {
        if (!type->IsTypeAllowedToHoldInterestPoint(holderType, index))
            return false;
        const Symbol pointType = GetInterestPointType(index);
        if (requireType && (pointType == Symbol() || !holderType->IsType(pointType)))
            return false;
    }
    const Tile tile = WorldToTile(GetInterestPoint(index));
    const ZebWorld* world = GetZebWorld();
    // A pool's exit point lies in the water, beyond the poolside's edge.
    const bool poolExit = HasObjectFlag(BuildPoolside) && GetInterestPointType(index) == SYMBOL_OBJECT_EVENT_EXIT;
    if (!poolExit && (!world || !world->IsInterestPointUsable(tile, this)))
        return false;
    // Besides the locks, the tile's own occupancy count must allow it. A count of 1 is accepted if
    // the person's tile is this one, as that one is taken to be the person; a count of 2 is
    // refused even then.
    if (exclusive && !HasObjectFlag(OccupiedNever) && world) {
        const uint32_t count = (world->GetAttribute(tile) & ATTRIB_OCCUPANCY_COUNT) >> ATTRIB_OCCUPANCY_SHIFT;
        const MapObject* standing = InterestPointPersonObject(person);
        const bool onIt = standing && standing->GetTilePosition() == tile;
        if (count != 0 && !(count == 1 && onIt))
            return false;
    }
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // On the town map the walking test is skipped, but all the tests above have already been
    // passed.
    if (scene && scene->IsTownMapView())
        return true;
    if (IsType(SYMBOL_OBJECT_PEE_CLEANER_STATION) && GetInterestPointType(index) == SYMBOL_OBJECT_CENTER_TILE)
        return true;
    // Without a person there is nobody to find a way for, so the point is accepted.
    return !person || person->ZebCanWalkTo(GetInterestPoint(index));
}

int MapObject::GetClosestInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                       const ObjectType* holderType) const
{
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (!IsInterestPointAppropriate(i, exclusive, person, holderType, false))
            continue;
        const Point3 point = GetInterestPoint(i);
        // Height is penalised heavily to favour points on the same level: one 10 units straight up
        // scores 100 + 20000 = 20100 and loses to a level one 141 away, at 19881.
        const float score =
            InterestPointDistanceSquared(point, from) + 2000.0f * std::fabs(point.getY() - from.getY());
        // The strict comparison keeps the lower index when two points score the same.
        if (best == -1 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Differs from GetClosestInterestPoint in two ways: the point must have a type that the holder
// matches, and height counts only as part of the plain distance.
int MapObject::GetExplicitAppropriateInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                                   const ObjectType* holderType) const
{
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (!IsInterestPointAppropriate(i, exclusive, person, holderType, true))
            continue;
        const float score = InterestPointDistanceSquared(GetInterestPoint(i), from);
        if (best == -1 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

int MapObject::GetRandomApplicableInterestPoint(bool exclusive, const IZebObject* person,
                                                const ObjectType* holderType) const
{
    const MapObject* standing = InterestPointPersonObject(person);
    int chosen = -1;
    int seen = 0;
    for (int i = 0; i < GetInterestPointCount(); ++i) {
        if (!IsInterestPointAppropriate(i, exclusive, person, holderType, false))
            continue;
        const Point3 point = GetInterestPoint(i);
        // A point the person is standing on exactly wins at once, so nobody is sent elsewhere by
        // the draw.
        if (standing && InterestPointDistanceSquared(point, standing->GetPos()) == 0.0f)
            return i;
        ++seen;
        // Picks evenly in one pass without storing the candidates: the third one replaces the
        // choice with a chance of 1 in 3. This needs GetInt to exclude its upper bound, so that
        // the first candidate is certain to be taken.
        if (Random::GetInt(0, seen) == 0)
            chosen = i;
    }
    return chosen;
}

// Starts from the slot the partner has locked; a partner without a lock here gives -1. No distance
// is measured: the lowest appropriate index among the candidates is returned.
int MapObject::GetClosestInterestPointForPartner(const IZebObject* partner, const IZebObject* person) const
{
    const OccupiedLock* partnerLock = nullptr;
    for (const OccupiedLock& lock : m_Occupants) {
        if (partner && lock.m_Holder == partner) {
            partnerLock = &lock;
            break;
        }
    }
    if (!partnerLock)
        return -1;
    const MapObject* partnerObject = InterestPointPersonObject(partner);
    const MapObject* personObject = InterestPointPersonObject(person);
    const ObjectType* partnerType = partnerObject ? partnerObject->GetFootprintDefinition() : nullptr;
    const ObjectType* personType = personObject ? personObject->GetFootprintDefinition() : nullptr;
    const ObjectType* type = GetInterestPointDefinition();
    // The set drops indices that several groups share and yields the rest in ascending order.
    std::set<int> candidates;
    // Without groups, every free point of the object suits the partner.
    if (!type || type->m_InterestPointGroups.empty()) {
        for (int i = 0; i < GetInterestPointCount(); ++i) {
            if (!IsOccupied(i))
                candidates.insert(i);
        }
    } else {
        for (const ObjectType::InterestPointGroup& group : type->m_InterestPointGroups) {
            // A group matters only if it contains the partner's slot for the partner's type; its
            // points are then read for the other person's type.
            if (!group.HasIndexWithType(partnerLock->m_Slot, partnerType))
                continue;
            for (const int index : group.GetInterestPointsForType(personType)) {
                if (!IsOccupied(index))
                    candidates.insert(index);
            }
        }
    }
    for (const int index : candidates) {
        if (IsInterestPointAppropriate(index, true, person, personType, false))
            return index;
    }
    return -1;
}

int MapObject::GetAppropriateInterestPoint(const Point3& from, bool exclusive, const IZebObject* person,
                                           const ObjectType* holderType) const
{
    // A doll may share a point that is taken. This affects the random and closest searches; the
    // partner search always asks for an exclusive point.
    if (holderType && holderType->IsType(SYMBOL_OBJECT_ABSTRACT_DOLL))
        exclusive = false;
    const ObjectType* type = GetInterestPointDefinition();
    // A type with random points never gets to the partner or distance rules below.
    if (type && type->m_RandomInterestPoints)
        return GetRandomApplicableInterestPoint(exclusive, person, holderType);
    if (person && type && !type->m_InterestPointGroups.empty()) {
        // A partner's group first: the second person on a sofa sits by the
        // first.
        for (const OccupiedLock& lock : m_Occupants) {
            if (!lock.m_Holder || lock.m_Holder == person)
                continue;
            const int index = GetClosestInterestPointForPartner(lock.m_Holder, person);
            if (index != -1)
                return index;
        }
    }
    // Also reached when every partner's group is full or unsuitable, so a newcomer may still get a
    // point away from the others.
    return GetClosestInterestPoint(from, exclusive, person, holderType);
}

// Both people must hold locks on this object, and a single group must contain both slots, each for
// its holder's type. Objects with their own points have no groups and give false.
bool MapObject::IsSharingInterestPointGroup(const IZebObject* a, const IZebObject* b) const
{
    const ObjectType* type = GetInterestPointDefinition();
    if (!type || !a || !b)
        return false;
    const auto pointOf = [this](const IZebObject* person) {
        for (const OccupiedLock& lock : m_Occupants) {
            if (lock.m_Holder == person)
                return lock.m_Slot;
        }
        return -1;
    };
    const MapObject* aObject = InterestPointPersonObject(a);
    const MapObject* bObject = InterestPointPersonObject(b);
    const ObjectType* aType = aObject ? aObject->GetFootprintDefinition() : nullptr;
    const ObjectType* bType = bObject ? bObject->GetFootprintDefinition() : nullptr;
    const int aPoint = pointOf(a);
    const int bPoint = pointOf(b);
    if (aPoint == -1 || bPoint == -1)
        return false;
    for (const ObjectType::InterestPointGroup& group : type->m_InterestPointGroups) {
        if (group.HasIndexWithType(aPoint, aType) && group.HasIndexWithType(bPoint, bType))
            return true;
    }
    return false;
}

} // namespace qf::app
