// The lot's pathfinder: a best-first search over the attribute grid, in a
// window of 64 x 64 tiles placed halfway between start and goal, with stairs
// objects linking the storeys, and one cached query.
#include "world/live/Pathfinding.h"

#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qf::app {

namespace {

// The largest value that the 16-bit g of a record can hold.
constexpr int16_t kPathfindingMaxG = 32767;

bool PathfindingIsDiagonal(int dx, int dz)
{
    return dx != 0 && dz != 0;
}

} // namespace

// A diagonal's masks are the two straight moves' masks combined. For {-1, -1}, leave is 0x10 |
// 0x40 = 0x50 and enter is 0x88 | 0xA0 = 0xA8, so a wall on either side stops the move.
const Pathfinding::Offset Pathfinding::OFFSETS[8] = {
    {-1, 0, 0x10, 0x88}, {+1, 0, 0x08, 0x90}, {0, -1, 0x40, 0xA0}, {0, +1, 0x20, 0xC0},
    {-1, -1, 0x50, 0xA8}, {+1, -1, 0x48, 0xB0}, {+1, +1, 0x28, 0xD0}, {-1, +1, 0x30, 0xC8},
};

// ---- The attribute source ---------------------------------------------------

uint32_t WrappedZebWorld::GetAttribute(const Tile& tile) const
{
    return m_World->GetAttribute(tile);
}

// Works in two stages: the list of all stairs is kept between calls and refilled only when the
// scene's counter differs, then each call filters it for the one tile. The pointers stay usable
// only as long as the counter reports every change to the objects.
std::vector<MapObject*> WrappedZebWorld::GetStairsAccessibleFrom(const Tile& tile) const
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr) {
        // The list names objects of a scene that is gone: it must not be
        // read again, and the next scene fills it anew.
        m_StairsObjects.clear();
        m_StairsVersion = -1;
        return {};
    }
    const int32_t version = int32_t(scene->GetObjectChangeCounter());
    if (version != m_StairsVersion) {
        m_StairsObjects.clear();
        scene->FindObjectsByType(Symbol(OBJECT_ABSTRACT_STAIRS), m_StairsObjects);
        m_StairsVersion = version;
    }
    std::vector<MapObject*> usable;
    for (MapObject* stairs : m_StairsObjects) {
        if (stairs == nullptr)
            continue;
        const int count = stairs->GetInterestPointCount();
        for (int index = 0; index < count; ++index) {
            if (WorldToTile(stairs->GetInterestPoint(index)) == tile &&
                m_World->IsInterestPointUsable(tile, stairs)) {
                usable.push_back(stairs);
                // One matching point is enough. Going on could list the same stairs twice when
                // several of its points lie on the tile.
                break;
            }
        }
    }
    return usable;
}

// ---- The pathfinder ---------------------------------------------------------

namespace {

// The heap's order (a max-heap of "comes later"): smaller f first, then the
// tile listed first.
struct HeapAfter {
    // The standard heap functions keep the greatest element on top, so "greater" here means
    // "expanded later". Between f 10, order 3 and f 10, order 1, the first compares as greater and
    // the second is popped first.
    template <class Entry>
    bool operator()(const Entry& a, const Entry& b) const
    {
        return a.f != b.f ? a.f > b.f : a.order > b.order;
    }
};

} // namespace

// The source pointer aims at this object's own adapter, which is why the class cannot be copied: a
// copy would point into the original.
Pathfinding::Pathfinding(ZebWorld* world) : m_Adapter(world), m_AttributeSource(&m_Adapter)
{
    m_Start = m_Goal = m_Corner = Tile::NotSet;
}

// The cache is keyed by start, goal and flags alone, so whoever changes the attributes or stairs
// must call this or the old path is returned. Flags of -1 include PATHFLAG_NEAREST_FREE, and such
// queries skip the cache, so the cleared key cannot match.
void Pathfinding::InvalidatePathCache()
{
    m_CachedStart = Tile::NotSet;
    m_CachedGoal = Tile::NotSet;
    m_CachedFlags = -1;
    m_CachedPath.clear();
}

bool Pathfinding::IsWalkable(uint32_t attribute) const
{
    // A doll needs its own bit and nothing else; objects, missing ground and walls are not looked
    // at.
    if (m_Flags & PATHFLAG_DOLL)
        return (attribute & ATTRIB_DOLL) != 0;
    // The ATTRIB_NONWALKABLE bits block a tile only when all of them are set. With some of them
    // set the tile can be entered, and the masks in OfferNeighbours decide from which side.
    return (attribute & (ATTRIB_OBJECT | ATTRIB_NOGROUND)) == 0 && (attribute & ATTRIB_NONWALKABLE) != ATTRIB_NONWALKABLE;
}

bool Pathfinding::TileIsWalkable(const Tile& tile) const
{
    // Reads the source directly and not through the grid, because PathFind tests the goal before
    // the window's corner is placed.
    return IsWalkable(m_AttributeSource->GetAttribute(tile));
}

inline uint32_t Pathfinding::AttributeAt(int x, int z, int level) const
{
    // The unsigned casts fold the test for negatives into the upper bound: -1 becomes 4294967295,
    // which is not below 64. Tiles outside the window or on a floor not yet held have no record,
    // so their word is read afresh each time.
    if (unsigned(x) < unsigned(kWindowSize) && unsigned(z) < unsigned(kWindowSize) &&
        unsigned(level) < unsigned(m_Grid.GetFloorCount())) {
        PathData& record = m_Grid.At(x, z, level);
        if (!record.attributeRead) {
            // The first write to a record of this query: every record the
            // search writes has had its word read here first.
            m_Grid.Mark(x, z, level);
            record.attribute = ReadAttribute(x, z, level);
            record.attributeRead = 1;
        }
        return record.attribute;
    }
    return ReadAttribute(x, z, level);
}

uint32_t Pathfinding::ReadAttribute(int x, int z, int level) const
{
    // The corner lies within a few tiles of the start and goal, which are
    // 32-bit tiles: the sum is taken wide so that no lot edge wraps.
    const int64_t absoluteX = int64_t(m_Corner.m_X) + x;
    const int64_t absoluteZ = int64_t(m_Corner.m_Z) + z;
    // A tile beyond the 32-bit range cannot be named to the source, so it reads as walled on all
    // sides.
    if (absoluteX < INT32_MIN || absoluteX > INT32_MAX || absoluteZ < INT32_MIN || absoluteZ > INT32_MAX)
        return ATTRIB_NONWALKABLE;
    return m_AttributeSource->GetAttribute(Tile(int32_t(absoluteX), int32_t(absoluteZ), level));
}

inline uint32_t Pathfinding::AttributeAt(const PathTile& tile) const
{
    return AttributeAt(tile.m_X, tile.m_Z, tile.m_Level);
}

// Needs m_Corner to be set for the current query. With the corner at x 100, x 163 becomes 63 and x
// 164 is refused.
bool Pathfinding::ToPathTile(const Tile& tile, PathTile& out) const
{
    const int64_t x = int64_t(tile.m_X) - m_Corner.m_X;
    const int64_t z = int64_t(tile.m_Z) - m_Corner.m_Z;
    if (x < 0 || x >= kWindowSize || z < 0 || z >= kWindowSize)
        return false;
    // Storeys below 0 have no floor of records; storeys above the highest do
    // not fit a path tile.
    if (tile.m_Floor < 0 || tile.m_Floor > kHighestLevel)
        return false;
    out = PathTile(int8_t(x), int8_t(z), int8_t(tile.m_Floor));
    return true;
}

int16_t Pathfinding::Estimate(const PathTile& tile) const
{
    // Goal and tile both lie in the window, so the differences stay within -63..63 and fit eight
    // bits.
    const int8_t dx = int8_t(int64_t(m_Goal.m_X) - m_Corner.m_X - tile.m_X);
    const int8_t dz = int8_t(int64_t(m_Goal.m_Z) - m_Corner.m_Z - tile.m_Z);
    const int8_t dlevel = int8_t(int64_t(m_Goal.m_Floor) - tile.m_Level);
    // Scaled to match the step costs of 5 and 7: 3 tiles by 4 on the next storey gives 25 + 5 =
    // 30, and one diagonal gives 7.07, cut to 7. The largest possible value is about 1080, well
    // inside 16 bits.
    const float estimate =
        5.0f * std::sqrt(float(int(dx) * int(dx) + int(dz) * int(dz))) + 5.0f * float(std::abs(int(dlevel)));
    return int16_t(int(estimate));
}

int Pathfinding::PathTileGCost(const PathTile& a, const PathTile& b) const
{
    const uint32_t attributeA = AttributeAt(a);
    const uint32_t attributeB = AttributeAt(b);
    // The tile before b, needed to tell whether the path turns. The start's record was never given
    // a parent, so there it reads as tile 0, 0, 0.
    const PathTile& p = Record(b).parent;

    int s = 0;
    if (m_Flags & PATHFLAG_FOOTPATH) {
        // True when the step into a is the same as the step into b. From x 10 to 11 to 12, both
        // differences are -1.
        const bool repeats = p.m_X - b.m_X == b.m_X - a.m_X && p.m_Z - b.m_Z == b.m_Z - a.m_Z &&
                             p.m_Level - b.m_Level == b.m_Level - a.m_Level;
        // Only steps along z that do not continue the previous step are charged, so a footpath
        // prefers to run on in a line.
        s = a.m_Z != b.m_Z && !repeats ? 3 : 0;
    } else if ((m_Flags & PATHFLAG_TURNS) && p.m_X != 0) {
        // The dot product of the last step and the next one. Going straight on gives a positive
        // value, a right angle gives 0 and costs 3, and a turn of 45 degrees, (1, 0) then (1, 1),
        // gives 1 and is free. The test for a parent x of 0 above also keeps the start, which has
        // no real parent, from being charged.
        const int dot = (p.m_Z - b.m_Z) * (b.m_Z - a.m_Z) + (p.m_X - b.m_X) * (b.m_X - a.m_X);
        s = float(dot) < 0.05f ? 3 : 0;
        if (attributeA & ATTRIB_NONWALKABLE)
            s += 3;
    }
    // Two weights are packed in the word: bits 12 to 14 count 50 each and bits 15 to 19 count 12
    // each. A word of 0x19000 holds 1 and 3, which adds 50 + 36 = 86.
    if (m_Flags & PATHFLAG_COSTS)
        s += 50 * int((attributeA >> 12) & 0x7) + 12 * int((attributeA >> 15) & 0x1F);
    if ((m_Flags & PATHFLAG_FOOTPATH) && (attributeA & ATTRIB_NONWALKABLE))
        s += 250;
    // The exclusive or leaves the pool bit set when just one of the two tiles is pool, so going in
    // or out costs extra while swimming on does not.
    if ((attributeA ^ attributeB) & ATTRIB_POOL)
        s += 20;
    if ((attributeB & ATTRIB_DOOR) && (attributeA & ATTRIB_DOOR) && (attributeA & ATTRIB_POOL))
        s += 20;
    if (a.m_Level != b.m_Level)
        s += 20;
    // The base cost depends only on whether a coordinate is shared, not on the distance. A stairs
    // exit several tiles away on another storey therefore costs 20 plus 5 or 7.
    return s + (a.m_X == b.m_X || a.m_Z == b.m_Z ? 5 : 7);
}

void Pathfinding::PathIncludeNode(PathTile tile, PathTile parent, Symbol annotation, int useObjectId)
{
    if (tile.m_X < 0 || tile.m_X >= kWindowSize || tile.m_Z < 0 || tile.m_Z >= kWindowSize)
        return;
    // No floor of records lies below storey 0.
    if (tile.m_Level < 0)
        return;
    // Must come before Record, which indexes the floor unchecked. Growing does not move existing
    // records, as each floor is allocated separately.
    if (tile.m_Level >= m_Grid.GetFloorCount())
        m_Grid.ExpandFloors(tile.m_Level);
    PathData& record = Record(tile);
    // A closed tile is final: a cheaper way to it found later is ignored.
    if (record.closed)
        return;
    // With the goal moved onto the tile itself, Estimate returns 0, so a nearest-free search
    // expands purely by cost. PathFind sets the real goal once a free tile comes up.
    if (m_Flags & PATHFLAG_NEAREST_FREE)
        m_Goal = Tile(int32_t(int64_t(m_Corner.m_X) + tile.m_X), int32_t(int64_t(m_Corner.m_Z) + tile.m_Z),
                      tile.m_Level);
    // g saturates rather than wrapping to a negative cost that would pull
    // the search back through the tile.
    const int g = std::min<int>(kPathfindingMaxG, Record(parent).g + PathTileGCost(tile, parent));
    // h and order are set once, at the first listing. A cheaper parent found later changes g but
    // leaves the tile's place among equal f as it was.
    if (!record.listed) {
        m_Grid.Mark(tile.m_X, tile.m_Z, tile.m_Level);
        record.parent = parent;
        record.g = int16_t(g);
        record.h = Estimate(tile);
        record.annotation = annotation;
        record.useObjectId = useObjectId;
        record.listed = 1;
        record.order = m_NextOrder++;
        PushOpen(tile);
    } else if (g < record.g) {
        record.parent = parent;
        record.g = int16_t(g);
        record.annotation = annotation;
        record.useObjectId = useObjectId;
        // The heap gets the tile again under its lower f; the old entry is
        // dropped when it comes up. The scan reads f from the record.
        if (m_OpenListForm == OpenListForm::Heap)
            PushOpen(tile);
    }
}

void Pathfinding::PathHandleStairs(const PathTile& tile, const IZebObject* zeb)
{
    const Tile absolute(int32_t(int64_t(m_Corner.m_X) + tile.m_X), int32_t(int64_t(m_Corner.m_Z) + tile.m_Z),
                        tile.m_Level);
    // The exits are offered as if they were neighbours of this tile. The action and the save id go
    // into the record, so that BuildPath can hand them out with the step that uses the stairs.
    // Exits outside the window are skipped.
    for (MapObject* stairs : m_AttributeSource->GetStairsAccessibleFrom(absolute)) {
        const int32_t saveId = stairs->GetRecord().GetSaveID();
        const Symbol action = stairs->GetStairAction();
        for (const MapObject::ExitTile& exit : stairs->GetUsableExitsFrom(absolute, zeb)) {
            PathTile exitTile;
            if (ToPathTile(exit.m_Tile, exitTile))
                PathIncludeNode(exitTile, tile, action, saveId);
        }
    }
}

void Pathfinding::OfferNeighbours(const PathTile& current, bool relaxed)
{
    uint32_t leaveBase = 0;
    uint32_t enterBase = 0;
    if (relaxed) {
        if (m_Flags & PATHFLAG_GHOST)
            enterBase = ATTRIB_OBJECT;
    }
    // Walls are tested through the table only in a normal search. A relaxed search may cross them,
    // so that someone standing on a blocked tile can get out, and a doll is bound only by its own
    // bit. The build-edit bit stops a move in all modes unless the flag lifts it.
    const bool tableMasks = !relaxed && !(m_Flags & PATHFLAG_DOLL);
    const uint32_t buildEdit = (m_Flags & PATHFLAG_IGNORE_BUILD_EDIT) ? 0u : ATTRIB_BUILD_EDIT;
    const uint32_t currentAttribute = AttributeAt(current);
    const bool currentInPool = (currentAttribute & ATTRIB_POOL) != 0;

    for (const Offset& offset : OFFSETS) {
        const uint32_t leave = (tableMasks ? offset.leave : leaveBase) | buildEdit;
        const uint32_t enter = (tableMasks ? offset.enter : enterBase) | buildEdit;
        const int nx = current.m_X + offset.dx;
        const int nz = current.m_Z + offset.dz;
        const bool diagonal = PathfindingIsDiagonal(offset.dx, offset.dz);
        uint32_t attributeCurrent = currentAttribute;
        uint32_t attributeNeighbour = AttributeAt(nx, nz, current.m_Level);
        const bool neighbourInPool = (attributeNeighbour & ATTRIB_POOL) != 0;

        // Footpaths run straight only, and keep off rooms and tiles closed to building.
        if ((m_Flags & PATHFLAG_FOOTPATH) &&
            ((attributeNeighbour & (ATTRIB_ROOM | ATTRIB_NOBUILD)) != 0 || diagonal))
            continue;
        bool testCorners = diagonal;
        if ((m_Flags & PATHFLAG_SWIM) && !currentInPool && neighbourInPool && !diagonal) {
            // Jumping in from the edge crosses the pool's rim, not a wall.
            attributeCurrent &= ~ATTRIB_NONWALKABLE;
            attributeNeighbour &= ~ATTRIB_NONWALKABLE;
            testCorners = false;
        }
        // A diagonal may not cut a corner, even in a relaxed search. Going from (5, 5) to (6, 6)
        // needs both (6, 5) and (5, 6) to be walkable.
        if (testCorners && (!IsWalkable(AttributeAt(nx, current.m_Z, current.m_Level)) ||
                            !IsWalkable(AttributeAt(current.m_X, nz, current.m_Level))))
            continue;
        if ((attributeNeighbour & enter) != 0 || (attributeCurrent & leave) != 0)
            continue;
        // Skipped when relaxed: there a straight step may enter an unwalkable tile, since only the
        // masks above can stop it.
        if (!relaxed && (!IsWalkable(attributeNeighbour) || (neighbourInPool && !(m_Flags & PATHFLAG_SWIM))))
            continue;
        Symbol annotation;
        if (currentInPool && !neighbourInPool)
            annotation = Symbol(ANIM_POOL_CLIMB_OUT);
        else if (!currentInPool && neighbourInPool)
            annotation = Symbol(ANIM_POOL_JUMP_IN);
        // Neighbours beyond the window are dropped by PathIncludeNode; the
        // cast keeps them outside 0..63.
        PathIncludeNode(PathTile(int8_t(nx), int8_t(nz), current.m_Level), current, annotation, 0);
    }
}

void Pathfinding::PushOpen(const PathTile& tile)
{
    if (m_OpenListForm == OpenListForm::Scan) {
        m_OpenList.push_back(tile);
        return;
    }
    // f is computed from the record, so g, h and order must be written before the tile is pushed.
    const PathData& record = Record(tile);
    m_Heap.push_back({int32_t(record.g) + record.h, record.order, tile});
    std::push_heap(m_Heap.begin(), m_Heap.end(), HeapAfter());
}

bool Pathfinding::PopBest(PathTile& out)
{
    if (m_OpenListForm == OpenListForm::Scan) {
        if (m_OpenList.empty())
            return false;
        // The smallest f; among equals the earliest listed.
        size_t best = 0;
        int bestF = INT32_MAX;
        for (size_t index = 0; index < m_OpenList.size(); ++index) {
            const PathData& record = Record(m_OpenList[index]);
            const int f = int(record.g) + int(record.h);
            // The strict comparison keeps the first of equals, and the list is in order of
            // listing.
            if (f < bestF) {
                bestF = f;
                best = index;
            }
        }
        out = m_OpenList[best];
        // Erasing keeps the order of the rest. Filling the gap with the last entry would be
        // quicker but would break the tie rule.
        m_OpenList.erase(m_OpenList.begin() + std::ptrdiff_t(best));
        return true;
    }
    while (!m_Heap.empty()) {
        std::pop_heap(m_Heap.begin(), m_Heap.end(), HeapAfter());
        const HeapEntry entry = m_Heap.back();
        m_Heap.pop_back();
        const PathData& record = Record(entry.tile);
        // If a tile was pushed with f 40 and again with 35, the entry of 35 comes up first and the
        // tile is closed; the entry of 40 is then dropped here.
        if (record.closed || entry.f != int32_t(record.g) + record.h)
            continue;
        out = entry.tile;
        return true;
    }
    return false;
}

std::vector<PathNode> Pathfinding::BuildPath(const PathTile& start, const PathTile& goal) const
{
    std::vector<PathNode> path;
    if (goal == start)
        return path;
    // Parents form a chain back to the start; the bound only guards against
    // a chain that a broken record could close into a loop.
    const size_t bound = size_t(m_Grid.GetFloorCount()) * kWindowSize * kWindowSize;
    PathTile tile = goal;
    // Walks from the goal back to the start, which is not itself added, so the steps come out last
    // first and are reversed below.
    while (!(tile == start) && path.size() <= bound) {
        const PathData& record = Record(tile);
        path.push_back(PathNode{Tile(int32_t(int64_t(m_Corner.m_X) + tile.m_X),
                                     int32_t(int64_t(m_Corner.m_Z) + tile.m_Z), tile.m_Level),
                                record.annotation, record.useObjectId});
        tile = record.parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<PathNode> Pathfinding::PathFind(Tile start, Tile goal, int flags, const IZebObject* zeb)
{
    m_OpenList.clear();
    m_Heap.clear();
    m_NextOrder = 0;
    // Also forgets the attribute words kept by the previous query, so this one reads the world as
    // it is now. It relies on every written record having been marked.
    m_Grid.ClearFloors();

    m_Start = start;
    m_Goal = goal;
    m_Flags = flags;
    const bool nearestFree = (flags & PATHFLAG_NEAREST_FREE) != 0;
    if (nearestFree) {
        // Start and goal being equal centres the window on the start.
        m_Goal = start;
    } else {
        if (start == m_CachedStart && goal == m_CachedGoal && flags == m_CachedFlags)
            return m_CachedPath;
        // The key is stored before the search with an empty path, so every early return below
        // leaves a cached failure. Nearest-free queries neither read nor replace the cache.
        m_CachedStart = start;
        m_CachedGoal = goal;
        m_CachedFlags = flags;
        m_CachedPath.clear();
    }

    // No storey lies below 0: such a query has no step (and is cached as a
    // failure like any other).
    if (m_Start.m_Floor < 0 || m_Goal.m_Floor < 0 || m_Start.m_Floor > kHighestLevel ||
        m_Goal.m_Floor > kHighestLevel)
        return {};
    // Checked first because an unreachable goal would otherwise cost a search of everything that
    // can be reached in the window.
    if (!nearestFree && !TileIsWalkable(m_Goal))
        return {};

    const uint32_t startAttribute = m_AttributeSource->GetAttribute(m_Start);
    // Relaxed when the start itself is blocked, for a ghost, or when standing in a pool without
    // the swim flag. A normal search could not leave such a tile properly.
    const bool relaxed = !IsWalkable(startAttribute) || (flags & PATHFLAG_GHOST) ||
                         ((startAttribute & ATTRIB_POOL) && !(flags & PATHFLAG_SWIM));

    // Halfway between start and goal, truncated toward zero.
    const int64_t cornerX = (int64_t(m_Start.m_X) + m_Goal.m_X - kWindowSize) / 2;
    const int64_t cornerZ = (int64_t(m_Start.m_Z) + m_Goal.m_Z - kWindowSize) / 2;
    // For x 100 to 120 the corner is (220 - 64) / 2 = 78, which puts the ends at 22 and 42. From
    // 100, a goal at 162 still fits at 63, while 163 falls at 64 and the query gives no path.
    m_Corner = Tile(int32_t(cornerX), int32_t(cornerZ), 0);
    PathTile startTile;
    PathTile goalTile;
    if (!ToPathTile(m_Start, startTile) || !ToPathTile(m_Goal, goalTile))
        return {};

    // Both ends need their floor before a record is touched; storeys further up are added when
    // stairs lead there.
    m_Grid.ExpandFloors(std::max<int>(startTile.m_Level, goalTile.m_Level));
    m_Grid.Mark(startTile.m_X, startTile.m_Z, startTile.m_Level);
    // The start's g, h and parent stay at zero, so it is pushed with f 0.
    PathData& startRecord = Record(startTile);
    startRecord.listed = 1;
    startRecord.order = m_NextOrder++;
    PushOpen(startTile);

    for (;;) {
        PathTile current;
        // Nothing is left to expand, so the goal cannot be reached inside this window.
        if (!PopBest(current))
            return {};
        OfferNeighbours(current, relaxed);
        const uint32_t currentAttribute = AttributeAt(current);
        if (currentAttribute & ATTRIB_STAIRS)
            PathHandleStairs(current, zeb);
        PathData& record = Record(current);
        // The goal is tested only now, after being popped as the best open tile, and not when it
        // is first offered, as a cheaper parent may still turn up until then.
        record.closed = 1;
        record.listed = 0;

        if (nearestFree) {
            // The start is tested too. If it is free already, the path comes back empty.
            if ((currentAttribute & kNearestFreeBlockers) == 0 &&
                (currentAttribute & ATTRIB_NONWALKABLE) != ATTRIB_NONWALKABLE) {
                // Offering the neighbours has moved m_Goal onto the last tile listed, so it is set
                // back to the tile that was found.
                m_Goal = Tile(int32_t(int64_t(m_Corner.m_X) + current.m_X),
                              int32_t(int64_t(m_Corner.m_Z) + current.m_Z), current.m_Level);
                goalTile = current;
                break;
            }
        } else if (current == goalTile) {
            break;
        }
    }

    std::vector<PathNode> path = BuildPath(startTile, goalTile);
    if (!nearestFree)
        m_CachedPath = path;
    return path;
}

} // namespace qf::app
