// Bytes as a two-storey lot with a staircase between the storeys, then
// path queries with every flag: each found path must be made of steps the
// neighbour rule allows (or of the staircase's own step) and end where the
// query asked.
#include "world/live/CornerGridTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/Pathfinding.h"
#include "world/live/ScriptedStairsTestSupport.h"
#include "world/live/ZebWorld.h"

#include "qf/serialization/Database.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::PathNode;
using qf::app::Pathfinding;
using qf::app::Tile;
using qf::app::ZebWorld;

// The bits a tile may carry: floor, walls, doors, objects, rooms, pools,
// footpaths, no-build, no-ground, counts, build edit, stairs entries, dolls.
constexpr uint32_t kPathfindFuzzBits[] = {
    0x0, 0x0, 0x0, 0x0, 0x78, 0x08, 0x10, 0x20, 0x40, 0x2, 0x80, 0x1, 0x1000000, 0x200, 0x100, 0x800,
    0x3000, 0x7000, 0xF8000, 0x800000, 0x8000000, 0x10000000, 0x1000002, 0x18,
};
constexpr int kPathfindFuzzFlags = 0x0001 | 0x0080 | 0x0100 | 0x0200 | 0x0400 | 0x0800 | 0x1000 | 0x2000;

using qf::app::test::ScriptedStairs;
using qf::app::test::StairsScene;

struct PathfindFuzzBytes {
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    uint8_t Next() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    bool More() const { return m_At < m_Size; }
};

bool PathfindFuzzWalkable(uint32_t word, int flags)
{
    if (flags & Pathfinding::PATHFLAG_DOLL)
        return (word & qf::app::ATTRIB_DOLL) != 0;
    return (word & 0x880) == 0 && (word & 0x78) != 0x78;
}

// The neighbour rule of a normal (not relaxed) search, step a -> b.
bool PathfindFuzzStepAllowed(const ZebWorld& world, const Tile& a, const Tile& b, int flags)
{
    const int dx = b.m_X - a.m_X;
    const int dz = b.m_Z - a.m_Z;
    if (a.m_Floor != b.m_Floor || std::abs(dx) > 1 || std::abs(dz) > 1 || (dx == 0 && dz == 0))
        return false;
    const bool diagonal = dx != 0 && dz != 0;
    for (const Pathfinding::Offset& offset : Pathfinding::OFFSETS) {
        if (offset.dx != dx || offset.dz != dz)
            continue;
        uint32_t leave = (flags & Pathfinding::PATHFLAG_DOLL) ? 0 : offset.leave;
        uint32_t enter = (flags & Pathfinding::PATHFLAG_DOLL) ? 0 : offset.enter;
        if (!(flags & Pathfinding::PATHFLAG_IGNORE_BUILD_EDIT)) {
            leave |= qf::app::ATTRIB_BUILD_EDIT;
            enter |= qf::app::ATTRIB_BUILD_EDIT;
        }
        uint32_t wordA = world.GetAttribute(a);
        uint32_t wordB = world.GetAttribute(b);
        if ((flags & Pathfinding::PATHFLAG_FOOTPATH) &&
            ((wordB & (qf::app::ATTRIB_ROOM | qf::app::ATTRIB_NOBUILD)) != 0 || diagonal))
            return false;
        const bool poolA = (wordA & qf::app::ATTRIB_POOL) != 0;
        const bool poolB = (wordB & qf::app::ATTRIB_POOL) != 0;
        bool corners = diagonal;
        if ((flags & Pathfinding::PATHFLAG_SWIM) && !poolA && poolB && !diagonal) {
            wordA &= ~0x78u;
            wordB &= ~0x78u;
            corners = false;
        }
        if (corners && (!PathfindFuzzWalkable(world.GetAttribute(Tile(a.m_X + dx, a.m_Z, a.m_Floor)), flags) ||
                        !PathfindFuzzWalkable(world.GetAttribute(Tile(a.m_X, a.m_Z + dz, a.m_Floor)), flags)))
            return false;
        if ((wordB & enter) != 0 || (wordA & leave) != 0)
            return false;
        return PathfindFuzzWalkable(wordB, flags) && (!poolB || (flags & Pathfinding::PATHFLAG_SWIM));
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PathfindFuzzBytes bytes{data, size};
    const int width = 1 + bytes.Next() % 24;
    const int depth = 1 + bytes.Next() % 24;
    ZebWorld world;
    for (int storey = 0; storey < 2; ++storey) {
        qf::app::test::SetCornerAttributeLayer(world, storey, width, depth);
        for (int z = 0; z < depth; ++z) {
            for (int x = 0; x < width; ++x)
                world.SetAttribute(Tile(x, z, storey), kPathfindFuzzBits[bytes.Next() % std::size(kPathfindFuzzBits)]);
        }
    }
    // The staircase: its foot on storey 0 and head on storey 1, or, for a
    // few values of its byte, a storey below 0 or at and beyond the highest
    // (rare: the floors up to storey 127 make every query of the input slow).
    const uint8_t headLevelByte = bytes.Next();
    const int headLevel = headLevelByte < 220 ? 1 : (headLevelByte < 250 ? -1 : 127 + headLevelByte % 4);
    const Tile foot(bytes.Next() % width, bytes.Next() % depth, 0);
    const Tile head(bytes.Next() % width, bytes.Next() % depth, headLevel);
    qf::serialization::Database database;
    StairsScene scene;
    scene.m_Counter = 1;
    ScriptedStairs stairs(database, foot, head);
    world.SetAttribute(foot, world.GetAttribute(foot) | qf::app::ATTRIB_STAIRS);
    world.SetAttribute(head, world.GetAttribute(head) | qf::app::ATTRIB_STAIRS);
    scene.m_Objects.push_back(&stairs);
    const int32_t saveId = stairs.GetRecord().GetSaveID();

    const qf::app::Symbol stairAction("ACTION_USE_STAIRS");
    for (int query = 0; query < 16 && bytes.More(); ++query) {
        // Coordinates reach a little outside the layer, and storeys -1 to 2.
        const auto coordinate = [&bytes](int extent) { return int(bytes.Next() % (extent + 4)) - 2; };
        const Tile start(coordinate(width), coordinate(depth), int(bytes.Next() % 4) - 1);
        const Tile goal(coordinate(width), coordinate(depth), int(bytes.Next() % 4) - 1);
        const int flags = (int(bytes.Next()) | int(bytes.Next()) << 8) & kPathfindFuzzFlags;
        if (bytes.Next() & 1)
            world.InvalidatePathCache();
        const std::vector<PathNode> path = world.GetPathfinding().PathFind(start, goal, flags, nullptr);
        if (path.empty())
            continue;
        const bool nearest = (flags & Pathfinding::PATHFLAG_NEAREST_FREE) != 0;
        // A found path never starts below storey 0, nor ends there: it ends at
        // the goal (a free tile for the nearest-free search, which ignores
        // the goal it is given).
        if (start.m_Floor < 0 || (!nearest && goal.m_Floor < 0))
            __builtin_trap();
        const uint32_t lastWord = world.GetAttribute(path.back().m_Tile);
        if (nearest ? ((lastWord & Pathfinding::kNearestFreeBlockers) != 0 || (lastWord & 0x78) == 0x78)
                    : !(path.back().m_Tile == goal))
            __builtin_trap();
        const uint32_t startWord = world.GetAttribute(start);
        const bool relaxed = !PathfindFuzzWalkable(startWord, flags) || (flags & Pathfinding::PATHFLAG_GHOST) ||
                             ((startWord & qf::app::ATTRIB_POOL) && !(flags & Pathfinding::PATHFLAG_SWIM));
        Tile previous = start;
        for (const PathNode& node : path) {
            if (node.m_Tile.m_Floor < 0)
                __builtin_trap();
            const bool stairStep = node.m_Annotation == stairAction;
            if (stairStep) {
                const bool up = previous == foot && node.m_Tile == head;
                const bool down = previous == head && node.m_Tile == foot;
                if ((!up && !down) || node.m_UseObjectId != saveId)
                    __builtin_trap();
            } else if (node.m_UseObjectId != 0) {
                __builtin_trap();
            } else if (relaxed) {
                const int dx = std::abs(node.m_Tile.m_X - previous.m_X);
                const int dz = std::abs(node.m_Tile.m_Z - previous.m_Z);
                if (node.m_Tile.m_Floor != previous.m_Floor || dx > 1 || dz > 1 || dx + dz == 0)
                    __builtin_trap();
            } else if (!PathfindFuzzStepAllowed(world, previous, node.m_Tile, flags)) {
                __builtin_trap();
            }
            previous = node.m_Tile;
        }
    }
    return 0;
}
