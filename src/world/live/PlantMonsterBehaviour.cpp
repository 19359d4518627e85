// The plant monster's own steps: idling, turning to and harassing the
// nearest person off room floor, facing whoever fights it, and going once
// defeated, when the garden stake under it is cleared.
#include "world/live/PlantMonsterBehaviour.h"

#include "game/Random.h"
#include "people/IZebObject.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/PlantBehaviour.h"
#include "world/live/ZebWorld.h"
#include "world/model/Model.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// Drives the plant monster as a numbered state machine that two clocks share. Update gets the
// frame time and does the visible work: it waits for clips to end, turns the object and moves
// between states. UpdateGameTick looks for the nearest person again and sends the monster to turn
// or back to idling. Both act on the state number kept in the object, and m_Target carries the
// chosen person from the tick to the frames after it. A holder in the object's locks comes first:
// the tick then leaves the target alone, and Update goes from idling or harassing to facing the
// occupant.
struct PlantMonsterSymbols {
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol AnimFidget { "ANIM_IDLEFIDGET_CHECKWATCH" };
    Symbol AnimHarass1 { "ANIM_HARRASS_BYSTANDER1" };
    Symbol AnimHarass2 { "ANIM_HARRASS_BYSTANDER2" };
    Symbol AnimTentaclesLoop { "ANIM_TENTACLES_LOOP" };
};

const PlantMonsterSymbols& PlantMonsterNames()
{
    // Built on the first call and shared by later ones, so the symbols do not depend on the order
    // in which static objects are constructed at start-up.
    static const PlantMonsterSymbols s_Names;
    return s_Names;
}

constexpr float kMonsterPi = 3.14159265358979323846f;

// Brings an angle into -180 to 180 by dropping whole turns and then shifting once: 270 becomes -90
// and -270 becomes 90. Both 180 and -180 pass unchanged, so one direction has two spellings;
// FaceZeb normalises differences too, which makes the two compare as equal.
float NormaliseMonsterDegrees(float degrees)
{
    // fmod of an infinity is NaN, and a NaN would fail both comparisons below and end up in the
    // object's facing angle.
    if (!std::isfinite(degrees))
        return 0.0f;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    if (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

// A lock in the list may have no holder, so a list that is not empty does not yet mean that
// somebody is there.
bool AnyHolder(const std::vector<OccupiedLock>& locks)
{
    return std::any_of(locks.begin(), locks.end(), [](const OccupiedLock& lock) { return lock.m_Holder != nullptr; });
}

} // namespace

PlantMonsterBehaviour::~PlantMonsterBehaviour() = default;

// Takes the record out of the world, flags the object and then clears the stake found on the
// monster's own tile. Without a current scene only the flag is set.
void PlantMonsterBehaviour::Defeated()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (ZebWorld* world = scene != nullptr ? scene->GetZebWorld() : nullptr)
        world->RemoveObject(m_Object.GetRecord());
    m_Object.FlagForDestroy();
    MapObject* stake = scene != nullptr ? scene->GetObjectAtByType(PlantMonsterNames().GardenStake,
                                                                   m_Object.GetTilePosition(), false)
                                        : nullptr;
    if (PlantBehaviour* plants = stake != nullptr ? stake->GetPlantBehaviour() : nullptr)
        plants->ClearData();
}

IZebObject* PlantMonsterBehaviour::GetTarget() const
{
    return dynamic_cast<IZebObject*>(m_Target.get());
}

// Walks the active people and keeps the nearest one within reach, or returns null. Distances are
// measured from the middle of the footprint, at the height of the object's own position, and a
// height difference counts too.
IZebObject* PlantMonsterBehaviour::FindNearbyZeb() const
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return nullptr;
    // The world may be null; the room floor test is then skipped and everybody within reach can be
    // chosen.
    ZebWorld* world = scene->GetZebWorld();
    MapObject::Vector3 centre(0.0f, 0.0f, 0.0f);
    MapObject::Vector3 half(0.0f, 0.0f, 0.0f);
    m_Object.GetWorldFootprint(centre, half);
    const MapObject::Point3 from(centre.getX(), m_Object.GetPos().getY(), centre.getZ());
    const float reach = Tweaks::PLANT_MONSTER_HARASS_DISTANCE * kTileSize;
    // Squared once here so that the loop needs no square roots: a reach of 3 is compared as 9.
    float best = reach * reach;
    IZebObject* nearest = nullptr;
    for (IZebObject* zeb : scene->GetActiveZebObjects()) {
        const MapObject* person = dynamic_cast<const MapObject*>(zeb);
        if (person == nullptr || person == &m_Object)
            continue;
        // People on room floor are never harassed.
        if (world != nullptr && (uint32_t(world->GetAttribute(person->GetTilePosition())) & ATTRIB_ROOM) != 0)
            continue;
        const MapObject::Vector3 d = person->GetPos() - from;
        const float distance = float(lengthSqr(d));
        // The second half lets in a person standing exactly at the reach while nobody has been
        // found. After that only a strictly smaller distance wins, so of two equally near people
        // the first in the list stays.
        if (distance < best || (nearest == nullptr && distance <= best)) {
            best = distance;
            nearest = zeb;
        }
    }
    return nearest;
}

void PlantMonsterBehaviour::SnapToFace(MapObject& object, IZebObject* zeb)
{
    const MapObject* person = dynamic_cast<const MapObject*>(zeb);
    if (person == nullptr)
        return;
    MapObject::Vector3 centre(0.0f, 0.0f, 0.0f);
    MapObject::Vector3 half(0.0f, 0.0f, 0.0f);
    object.GetWorldFootprint(centre, half);
    // Truncated to whole units, so a person less than one unit from the centre on both axes gives
    // 0 and 0 and the object keeps its angle.
    const int dx = int(person->GetPos().getX() - centre.getX());
    const int dz = int(person->GetPos().getZ() - centre.getZ());
    if (dx == 0 && dz == 0)
        return;
    int facing = 0;
    // The longer axis decides and a tie goes to z: an offset of 5 and -3 faces +x, one of 4 and -4
    // faces -z.
    if (std::abs(dz) < std::abs(dx))
        facing = dx > 0 ? Facing::FACING_X_POS : Facing::FACING_X_NEG;
    else
        facing = dz > 0 ? Facing::FACING_Z_POS : Facing::FACING_Z_NEG;
    object.SetOverrideFacingAngle(float(Facing::FacingToRotation(facing)));
}

bool PlantMonsterBehaviour::FaceZeb(IZebObject* zeb, int dtMs)
{
    const MapObject* person = dynamic_cast<const MapObject*>(zeb);
    if (person == nullptr)
        return false;
    MapObject::Vector3 centre(0.0f, 0.0f, 0.0f);
    MapObject::Vector3 half(0.0f, 0.0f, 0.0f);
    m_Object.GetWorldFootprint(centre, half);
    const float dx = person->GetPos().getX() - centre.getX();
    const float dz = person->GetPos().getZ() - centre.getZ();
    // Facing +x is 90 degrees and +z is 0.
    const int direction = int(std::lround(std::atan2(dx, dz) * 180.0 / double(kMonsterPi)));
    // The bearing is taken through a facing and back, so the monster settles on the rotation of a
    // facing and not on the exact direction of the person.
    const float target = NormaliseMonsterDegrees(
        float(Facing::FacingToRotation(Facing::RotationToFacing(Facing::ClosestRotationTo(direction)))));
    const float current = NormaliseMonsterDegrees(m_Object.GetFacingAngle());
    const float delta = NormaliseMonsterDegrees(target - current);
    // The step is a share of the angle still to go, so the turn slows down as it closes in. With
    // 90 degrees left, a frame of 50 ms turns 0.05 * 6 * 90 = 27 degrees. A dtMs of 0 turns
    // nothing and only tests the facing.
    const float step = float(dtMs) * 0.001f * std::fabs(delta) * 6.0f;
    float turned = current;
    // When the angles lie on either side of the half-turn, the short way crosses it: from 170
    // towards -170 the angle has to grow past 180, and the normalising below brings it back into
    // range.
    if (target < -90.0f && current > 90.0f)
        turned += step;
    else if (target > 90.0f && current < -90.0f)
        turned -= step;
    else
        turned += delta >= 0.0f ? step : -step;
    turned = NormaliseMonsterDegrees(turned);
    // A long frame can step past the target. At 200 ms the step is 1.2 times the gap, the
    // remainder changes sign against delta, and the angle is put on the target instead of swinging
    // around it.
    const float remaining = NormaliseMonsterDegrees(target - turned);
    if ((remaining > 0.0f && delta < 0.0f) || (remaining < 0.0f && delta > 0.0f))
        turned = target;
    m_Object.SetOverrideFacingAngle(turned);
    // Rounded, because a step that shrinks with the gap may never land exactly: less than half a
    // degree off counts as facing.
    return std::lround(NormaliseMonsterDegrees(target - turned)) == 0;
}

void PlantMonsterBehaviour::Update(int dtMs)
{
    const PlantMonsterSymbols& n = PlantMonsterNames();
    const bool idle = !m_Object.IsAnimating3D();
    const auto anyLock = [this] { return AnyHolder(m_Object.GetOccupants()); };
    // The loop flag is cleared before the clip starts, since the states wait for the animation to
    // end before they choose the next one.
    const auto playOnce = [this](const Symbol& anim) {
        m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        m_Object.SetAnim3D(anim, false);
    };
    switch (m_Object.GetStateNumber()) {
    case 0:
        if (idle)
            m_Object.StateTransition(1);
        break;
    case 1:
    case 5: {
        // Tested before the wait for the clip, so a fight interrupts idling or harassing in the
        // middle of an animation.
        if (anyLock()) {
            m_Object.StateTransition(2);
            break;
        }
        if (!idle)
            break;
        m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        const int state = m_Object.GetStateNumber();
        if (m_Target) {
            // The first harassment and a repeated one have separate chances. State 5 comes back
            // here each time a clip ends, so a failed roll plays one idle clip and then rolls
            // again.
            const int chance = state == 1 ? Tweaks::PLANT_MONSTER_HARASS_CHANCE_INITIAL
                                          : Tweaks::PLANT_MONSTER_HARASS_CHANCE_REPEAT;
            if (Random::GetPercent() < chance) {
                m_Object.StateTransition(3);
                playOnce(n.AnimIdle);
                break;
            }
        }
        // The fidget is only for state 1, on a roll of 80 or more; state 5 takes the idle clip
        // without rolling.
        playOnce(state == 5 || Random::GetPercent() < 80 ? n.AnimIdle : n.AnimFidget);
        break;
    }
    case 2: {
        IZebObject* occupant = m_Object.GetFirstOccupant();
        if (occupant == nullptr) {
            m_Object.StateTransition(1);
            break;
        }
        if (m_Object.GetModel() != nullptr && m_Object.GetModel()->IsDrivenByHost())
            SnapToFace(m_Object, occupant);
        else
            FaceZeb(occupant, dtMs);
        break;
    }
    case 3:
        if (!m_Target)
            m_Object.StateTransition(1);
        else if (FaceZeb(GetTarget(), dtMs))
            m_Object.StateTransition(4);
        else if (idle)
            playOnce(n.AnimIdle);
        break;
    case 4:
        // This state lasts a single update: the target is gone, it has moved to another side and
        // the monster must turn again, or the harassing clip starts. The zero time makes FaceZeb a
        // pure test.
        if (!m_Target) {
            m_Object.StateTransition(1);
        } else if (!FaceZeb(GetTarget(), 0)) {
            m_Object.StateTransition(3);
        } else {
            m_Object.StateTransition(5);
            playOnce(Random::GetBool() ? n.AnimHarass1 : n.AnimHarass2);
        }
        break;
    case 6:
        if (idle) {
            m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagLoop);
            m_Object.SetAnim3D(n.AnimTentaclesLoop, false);
        }
        break;
    case 7:
        if (idle)
            m_Object.FlagForDestroy();
        break;
    default:
        break;
    }
}

void PlantMonsterBehaviour::UpdateGameTick()
{
    // While somebody holds a lock neither the target nor the state changes here; Update handles
    // the occupant.
    if (AnyHolder(m_Object.GetOccupants()))
        return;
    const auto asObject = [](IZebObject* zeb) { return dynamic_cast<MapObject*>(zeb); };
    switch (m_Object.GetStateNumber()) {
    case 1:
        m_Target = asObject(FindNearbyZeb());
        if (m_Target)
            m_Object.StateTransition(3);
        break;
    case 3:
    case 4:
        // A different nearest person needs no change of state here, because states 3 and 4 check
        // the facing against m_Target on each update.
        m_Target = asObject(FindNearbyZeb());
        if (!m_Target)
            m_Object.StateTransition(1);
        break;
    case 5: {
        const qf::Ref<MapObject> nearest = asObject(FindNearbyZeb());
        // Compared before m_Target is overwritten. The same person leaves state 5 and its clip
        // alone; a new one sends the monster back to turning.
        const bool changed = nearest.get() != m_Target.get();
        m_Target = nearest;
        if (!m_Target)
            m_Object.StateTransition(1);
        else if (changed)
            m_Object.StateTransition(3);
        break;
    }
    default:
        break;
    }
}

} // namespace qf::app
