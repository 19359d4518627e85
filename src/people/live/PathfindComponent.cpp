// A person's path follower: lazy planning, intention marks and the
// destination reservation in the tile attribute words, the blocked wait, and
// the step along the tile centres.
#include "people/live/PathfindComponent.h"

#include "people/live/ZebObject.h"
#include "qf/LogBuffer.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "symbols/Tweaks.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

// The follower's trace channel, created with the program and off; kept for
// whoever traces walks while debugging.
log::LogBuffer s_PathfindLog("Pathfind", nullptr, false, false);

// Either bit group alone makes a tile occupied: a non-zero occupancy count or the object bit.
constexpr uint32_t kOccupiedBits = ATTRIB_OCCUPANCY_COUNT | ATTRIB_OBJECT;
constexpr int kIntentionShift = 15;
constexpr int kIntentionMax = 31;
// The amount the first node of a path asks for. Nodes further along ask for less.
constexpr int kIntentionWanted = 5;

float PathfindDistanceSquared(const Point3& a, const Point3& b)
{
    const float dx = a.getX() - b.getX();
    const float dy = a.getY() - b.getY();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dy * dy + dz * dz;
}

int PathfindIntentionOf(uint32_t word)
{
    return int((word & ATTRIB_TRAFFIC_COUNT) >> kIntentionShift);
}

// The mask clears the old count and keeps the word's other bits. The clamp turns a negative result
// into 0 and keeps a large one from spilling into them.
void PathfindWriteIntention(ZebWorld& world, const Tile& tile, int count)
{
    count = std::clamp(count, 0, kIntentionMax);
    world.SetAttribute(tile, int(~ATTRIB_TRAFFIC_COUNT), int(uint32_t(count) << kIntentionShift));
}

} // namespace

PathfindComponent::PathfindComponent(ZebWorld* world, ZebObject* person) : m_World(world), m_Person(person) {}

PathfindComponent::~PathfindComponent() = default;

Point3 PathfindComponent::NodeCentre(const PathNode& node)
{
    // X and Z are the middle of the tile, while Y is the storey's floor level, not half its
    // height.
    return Point3(float(node.m_Tile.m_X) * kTileSize + kTileSize * 0.5f,
                  float(node.m_Tile.m_Floor) * kStoreyHeight,
                  float(node.m_Tile.m_Z) * kTileSize + kTileSize * 0.5f);
}

void PathfindComponent::SetOffsetLocatorVector(const Vector3& v)
{
    // Only the forward part of the root motion counts. Backward motion becomes 0, and Update then
    // falls back to the speed.
    m_LocatorStep = std::max(float(v.getZ()), 0.0f);
    m_LocatorStepPending = true;
}

void PathfindComponent::SetSpeed(float speed)
{
    m_Speed = speed;
    // (int)(speed x 65) kept within 3..5; a speed that is no number counts
    // as the slowest.
    const float scaled = speed * 65.0f;
    // A speed of 0.05 gives 3.25 and so 3 steps, 0.07 gives 4.55 and so 4, and 1.0 gives 65 and so
    // 5.
    if (!(scaled >= 3.0f))
        m_IntentionSteps = 3;
    else if (scaled >= 5.0f)
        m_IntentionSteps = 5;
    else
        m_IntentionSteps = int(scaled);
    // Marks already laid take the new spread at once, without waiting for the next node.
    UpdateIntention();
}

void PathfindComponent::SetPosition(const Point3& p)
{
    if (WorldToTile(p) == WorldToTile(m_Position))
        return;
    m_Position = p;
    // The old nodes and their marks stay until CreatePath clears them.
    m_PathValid = false;
}

void PathfindComponent::SetDestination(const Point3& p)
{
    if (WorldToTile(p) == WorldToTile(m_Destination))
        return;
    // This must come before m_Destination changes, because the release finds its tile through the
    // old destination.
    ReleaseReservation();
    m_Destination = p;
    m_PathValid = false;
    if (!m_World)
        return;
    // A tile another walker has reserved is walked to without a hold, so
    // that its release stays that walker's.
    const Tile tile = WorldToTile(p);
    if (m_World->GetAttribute(tile) & ATTRIB_DESTINATION_RESERVED)
        return;
    m_World->SetAttribute(tile, int(ATTRIB_KEEP_ALL), int(ATTRIB_DESTINATION_RESERVED));
    // The bit is read back, so a hold is recorded only if the write really shows in the tile.
    m_HoldsReservation = (m_World->GetAttribute(tile) & ATTRIB_DESTINATION_RESERVED) != 0;
}

void PathfindComponent::ReleaseReservation()
{
    if (!m_HoldsReservation)
        return;
    m_HoldsReservation = false;
    if (m_World)
        m_World->SetAttribute(WorldToTile(m_Destination), int(~ATTRIB_DESTINATION_RESERVED), 0);
}

void PathfindComponent::UpdatePath()
{
    // A plan that yields no path leaves m_PathValid as it was, so an invalid path is searched for
    // again at each update.
    if (!m_PathValid || m_PlannedFlags != m_PathFlags)
        CreatePath();
}

void PathfindComponent::RemoveMark(PathNode& node)
{
    if (node.m_Intention == 0)
        return;
    if (m_World) {
        // Only this node's own share comes off, so the marks other walkers put on the tile
        // survive.
        const int rest = PathfindIntentionOf(m_World->GetAttribute(node.m_Tile)) - node.m_Intention;
        PathfindWriteIntention(*m_World, node.m_Tile, rest);
    }
    node.m_Intention = 0;
}

void PathfindComponent::ClearPath()
{
    // The amounts are stored in the nodes, so they must be taken back before the nodes go.
    for (PathNode& node : m_Path)
        RemoveMark(node);
    m_Path.clear();
}

void PathfindComponent::UpdateIntention()
{
    if (!m_World)
        return;
    const int steps = m_IntentionSteps;
    for (size_t i = 0; i < m_Path.size(); ++i) {
        PathNode& node = m_Path[i];
        // Past the steps every node adds the least amount.
        const int ahead = int(std::min(i, size_t(steps)));
        // With 5 steps the nodes want 5, 4, 3, 2, 1 and then 1 for the rest. With 3 steps they
        // want 5, 4, 3 and then 3 for the rest.
        const int wanted = kIntentionWanted - steps + std::max(steps - ahead, 1);
        if (node.m_Intention == wanted)
            continue;
        // The count is five bits wide: the amount gives way rather than
        // carry into the reservation bit above it.
        const int rest = std::max(PathfindIntentionOf(m_World->GetAttribute(node.m_Tile)) - node.m_Intention, 0);
        const int amount = std::clamp(wanted, 0, kIntentionMax - std::min(rest, kIntentionMax));
        PathfindWriteIntention(*m_World, node.m_Tile, rest + amount);
        // The amount really added is stored, not the wanted one. If others hold 29 and 5 is
        // wanted, 2 is added and RemoveMark later takes off exactly 2.
        node.m_Intention = amount;
    }
}

void PathfindComponent::CreatePath()
{
    m_PlannedFlags = m_PathFlags;
    ClearPath();
    // The limit is a squared distance, so it means closer than 0.1.
    if (PathfindDistanceSquared(m_Position, m_Destination) < 0.01f && (m_PlannedFlags & kPathFlagPlanInPlace) == 0) {
        m_State = kStateIdle;
        return;
    }
    if (m_World) {
        const std::vector<qf::app::PathNode> steps =
            m_World->PathFind(m_Position, m_Destination, m_PlannedFlags, static_cast<const IZebObject*>(m_Person));
        m_Path.reserve(steps.size());
        for (const qf::app::PathNode& step : steps) {
            PathNode node;
            node.m_Tile = step.m_Tile;
            node.m_Annotation = step.m_Annotation;
            node.m_UseObjectId = step.m_UseObjectId;
            m_Path.push_back(node);
        }
    }
    const Tile destination = WorldToTile(m_Destination);
    // With no steps to follow but the destination in the same tile, a single node still walks the
    // person to the tile's centre.
    if (m_Path.empty() && WorldToTile(m_Position) == destination) {
        PathNode node;
        node.m_Tile = destination;
        m_Path.push_back(node);
    }
    if (m_Path.empty()) {
        m_State = kStateNoPath;
        return;
    }
    m_IgnoreBlockingCount = 0;
    m_PathValid = true;
    // Passing true here would invalidate a blocked path at once. Each update would then plan again
    // and reset m_BlockedTime, and the wait could never run out.
    BeginNode(false, m_IgnoreOccupiedDest);
}

bool PathfindComponent::IsNodeOccupied(const PathNode& node) const
{
    return m_World && (m_World->GetAttribute(node.m_Tile) & kOccupiedBits) != 0;
}

void PathfindComponent::BeginNode(bool invalidateWhenBlocked, bool ignoreOccupiedWhenLast)
{
    if (m_Path.empty())
        return;
    // The count drops before it is tested. Set to 3 by Update, it covers the node in front then
    // and the next two, and the third after that is checked again.
    if (m_IgnoreBlockingCount > 0)
        --m_IgnoreBlockingCount;
    const PathNode& node = m_Path.front();
    if ((ignoreOccupiedWhenLast && m_Path.size() == 1) || !IsNodeOccupied(node) || m_IgnoreBlockingCount != 0 ||
        (m_PlannedFlags & kPathFlagIgnoreOccupied) != 0) {
        m_State = kStateMoving;
    } else {
        m_State = kStateBlocked;
        m_BlockedTime = 0;
        // A walker that stands where nobody may stand never waits there.
        if (m_World && !m_World->IsWorldPointWalkable(m_Position))
            m_State = kStateMoving;
        // The next update plans again from here, which may find a way round before the wait
        // starts.
        if (invalidateWhenBlocked)
            m_PathValid = false;
    }
    m_Direction = NodeCentre(node) - m_Position;
    // Each remaining node is now one place nearer, so its wanted amount may rise, for instance
    // from 4 to 5.
    UpdateIntention();
}

void PathfindComponent::Update(float elapsedMs)
{
    UpdatePath();

    float step;
    if (m_LocatorStepPending && m_LocatorStep > 0.0001f) {
        // Root motion is already a distance, so elapsed time does not scale it, and it serves one
        // update only.
        step = m_LocatorStep;
        m_LocatorStepPending = false;
    } else {
        step = m_Speed * elapsedMs;
    }
    if (m_Path.empty())
        return;
    const Point3 target = NodeCentre(m_Path.front());

    if (m_State == kStateBlocked) {
        const float waited = float(m_BlockedTime) + elapsedMs;
        // The time stops at the largest int instead of overflowing. A sum that is not above zero,
        // or is no number, leaves it unchanged.
        m_BlockedTime = waited >= 2147483647.0f ? 2147483647 : waited > 0.0f ? int(waited) : m_BlockedTime;
        if (!IsNodeOccupied(m_Path.front())) {
            m_State = kStateMoving;
        } else {
            if (m_BlockedTime < Tweaks::PATHFIND_BLOCKED_WAIT_TIME)
                return;
            m_State = kStateMoving;
            // The wait is over: the walker pushes through this tile, and BeginNode lets the
            // following ones pass while the count lasts.
            m_IgnoreBlockingCount = Tweaks::PATHFIND_BLOCKED_IGNORE_DISTANCE;
        }
    }

    // No step, or a step that is no distance at all, moves nothing.
    if (!(step > 0.0f) || !std::isfinite(step))
        return;

    Vector3 d = target - m_Position;
    // A vector this short is left as it is, since normalising one of zero length would divide by
    // zero.
    if (Vectormath::Aos::lengthSqr(d) > 0.001f)
        d = Vectormath::Aos::normalize(d);
    const Vector3 move = d * step;
    const Point3 moved = m_Position + move;
    // The product is positive while the centre is still ahead and negative once passed. With a
    // step of 0.05, 0.5 left gives 0.025 and walking goes on, while 0.01 left gives 0.0005 and
    // counts as reached.
    if (Vectormath::Aos::dot(target - moved, move) > 0.001f) {
        m_Position = moved;
        return;
    }

    // The node is reached: the rest of the step turns the corner.
    const float overshoot = std::sqrt(PathfindDistanceSquared(moved, target));
    // The mark must come off before the erase, or its amount would stay in the tile for good.
    RemoveMark(m_Path.front());
    m_Path.erase(m_Path.begin());
    // BeginNode leaves an empty path alone, so this state stands. The reservation is kept after
    // arrival until SetDestination, Interrupt or Cancel releases it.
    if (m_Path.empty())
        m_State = kStateIdle;
    BeginNode(true, m_IgnoreOccupiedDest);
    if (m_Path.empty()) {
        m_Position = target;
        return;
    }
    const Vector3 segment = NodeCentre(m_Path.front()) - target;
    const float length = Vectormath::Aos::length(segment);
    // Two nodes with the same centre give no direction, and the division below needs a length
    // above zero.
    if (!(length > 0.0f)) {
        m_Position = target;
        return;
    }
    // The leftover is capped at the segment's length, so one update turns at most one corner. An
    // overshoot of 0.3 on a segment of length 1 lands 0.3 along it.
    m_Position = target + segment * (std::min(overshoot, length) / length);
}

void PathfindComponent::Interrupt()
{
    // This limit is squared too, about 0.32 in distance. On this branch the destination and its
    // reservation stay, and a later call near the centre or after arrival gives them up.
    if (!m_Path.empty() && PathfindDistanceSquared(m_Position, NodeCentre(m_Path.front())) > 0.1f) {
        // Finish the step to the next tile centre, and no further.
        for (size_t i = 1; i < m_Path.size(); ++i)
            RemoveMark(m_Path[i]);
        m_Path.resize(1);
        return;
    }
    ReleaseReservation();
    m_Destination = m_Position;
    m_State = kStateIdle;
}

void PathfindComponent::Cancel()
{
    ClearPath();
    ReleaseReservation();
    // With the destination at the person's own place, a later SetDestination to the former target
    // in another tile counts as new and reserves again.
    m_Destination = m_Position;
    m_State = kStateIdle;
}

bool PathfindComponent::GetNextTile(Tile& tile) const
{
    if (m_Path.empty())
        return false;
    tile = m_Path.front().m_Tile;
    return true;
}

bool PathfindComponent::GetPathAnnotation(Symbol& annotation) const
{
    if (m_Path.empty())
        return false;
    annotation = m_Path.front().m_Annotation;
    // The output is written even when the result is false, so callers must go by the return value.
    return annotation != Symbol();
}

bool PathfindComponent::GetPathUseObject(int& id) const
{
    if (m_Path.empty())
        return false;
    id = m_Path.front().m_UseObjectId;
    return id != int(Symbol());
}

void PathfindComponent::DebugDrawPath(SpriteGraphics& graphics, int storey) const
{
    for (const PathNode& node : m_Path) {
        if (node.m_Tile.m_Floor != storey)
            continue;
        const float x = float(node.m_Tile.m_X);
        const float z = float(node.m_Tile.m_Z);
        graphics.FillRect(x, z, x + 1.0f, z + 1.0f);
    }
}

} // namespace qf::app
