// Lot pathfinding on small painted grids: the exact steps with their
// annotations and object ids for walls, corners, doors, objects, relaxed
// starts, ghosts, dolls, footpaths, turns, pools, nearest-free searches,
// stairs, the window, the cache and the limits; and a property run over
// random grids.
#include "world/live/CornerGridTestSupport.h"
#include "world/live/Pathfinding.h"
#include "world/live/ScriptedStairsTestSupport.h"

#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qf::app::pathfinding_test {
namespace {

using PF = Pathfinding;
using Vectormath::Aos::Point3;

const PF::OpenListForm kForms[] = {PF::OpenListForm::Scan, PF::OpenListForm::Heap};

// An ASCII storey, one character a tile, row z from the top, column x from
// the left: '.' floor, '#' walled on all sides, 'o' object, 'p' pool,
// 'f' footpath, 'r' room floor, 'n' no-build, 'd' doll tile, 'e' being
// edited, 'S' stairs entry; digits 1-7 an occupancy count. 'A' and 'B' mark
// start and goal on plain floor. Extra wall bits come from PaintWalls.
struct Painted {
    Tile start = Tile::NotSet;
    Tile goal = Tile::NotSet;
};

uint32_t PaintedBits(char c)
{
    switch (c) {
    case '#': return 0x78;
    case 'o': return 0x80;
    case 'p': return 0x1000000;
    case 'f': return 0x200;
    case 'r': return 0x1;
    case 'n': return 0x100;
    case 'd': return 0x10000000;
    case 'e': return 0x800000;
    case 'S': return 0x8000000;
    default: break;
    }
    if (c >= '1' && c <= '7')
        return uint32_t(c - '0') << 12;
    return 0;
}

Painted Paint(ZebWorld& world, int storey, const std::vector<std::string>& rows, int width = 0, int depth = 0)
{
    Painted marks;
    const int w = width ? width : int(rows.front().size());
    const int d = depth ? depth : int(rows.size());
    EXPECT_TRUE(qf::app::test::SetCornerAttributeLayer(world, storey, w, d));
    for (int z = 0; z < int(rows.size()); ++z) {
        for (int x = 0; x < int(rows[size_t(z)].size()); ++x) {
            const char c = rows[size_t(z)][size_t(x)];
            world.SetAttribute(Tile(x, z, storey), PaintedBits(c));
            if (c == 'A')
                marks.start = Tile(x, z, storey);
            if (c == 'B')
                marks.goal = Tile(x, z, storey);
        }
    }
    return marks;
}

void AddBits(ZebWorld& world, const Tile& tile, uint32_t bits)
{
    world.SetAttribute(tile, world.GetAttribute(tile) | bits);
}

std::vector<Tile> Tiles(const std::vector<PathNode>& path)
{
    std::vector<Tile> tiles;
    for (const PathNode& node : path)
        tiles.push_back(node.m_Tile);
    return tiles;
}

std::string Describe(const std::vector<PathNode>& path)
{
    std::string text;
    for (const PathNode& node : path) {
        text += "(" + std::to_string(node.m_Tile.m_X) + "," + std::to_string(node.m_Tile.m_Z) + "," +
                std::to_string(node.m_Tile.m_Floor) + ")";
        if (node.m_Annotation != Symbol())
            text += std::string(":") + node.m_Annotation.c_str();
        if (node.m_UseObjectId != 0)
            text += "#" + std::to_string(node.m_UseObjectId);
        text += " ";
    }
    return text;
}

// ---- Grid fixtures ----------------------------------------------------------

struct GridCase {
    const char* what;
    std::vector<std::string> rows;
    Tile start;
    Tile goal;
    int flags;
    std::vector<Tile> expected; // empty: no path
};

// Ties between equal costs fall to the earliest listed tile, so each row
// gives one exact path.
TEST(Pathfinding, GridFixturesGiveTheExactSteps)
{
    const GridCase cases[] = {
        {"open floor", {".....",
                        ".....",
                        "....."},
         Tile(0, 0, 0), Tile(4, 2, 0), 0, {Tile(1, 1, 0), Tile(2, 1, 0), Tile(3, 1, 0), Tile(4, 2, 0)}},
        {"a wall column with one gap; no diagonal past its end", {"..#..",
                                                                  "..#..",
                                                                  "....."},
         Tile(0, 0, 0), Tile(4, 2, 0), 0, {Tile(1, 1, 0), Tile(1, 2, 0), Tile(2, 2, 0), Tile(3, 2, 0), Tile(4, 2, 0)}},
        {"no diagonal past a wall corner", {".#...",
                                            "....."},
         Tile(0, 0, 0), Tile(1, 1, 0), 0, {Tile(0, 1, 0), Tile(1, 1, 0)}},
        {"objects block like walls", {"..o.."}, Tile(0, 0, 0), Tile(4, 0, 0), 0, {}},
        {"the goal on an object", {"....o"}, Tile(0, 0, 0), Tile(4, 0, 0), 0, {}},
        {"start equals goal", {"....."}, Tile(2, 0, 0), Tile(2, 0, 0), 0, {}},
        {"a ghost walks through walls", {".#."}, Tile(0, 0, 0), Tile(2, 0, 0), PF::PATHFLAG_GHOST,
         {Tile(1, 0, 0), Tile(2, 0, 0)}},
        // Outside the layer reads walled, which a ghost ignores: the goal is
        // ringed with objects.
        {"a ghost does not walk through objects", {"..ooo",
                                                   "..o.o",
                                                   "..ooo"},
         Tile(0, 1, 0), Tile(3, 1, 0), PF::PATHFLAG_GHOST, {}},
        {"a doll walks only on doll tiles, walls ignored, corners tested", {"d##d",
                                                                            "dddd"},
         Tile(0, 0, 0), Tile(3, 0, 0), PF::PATHFLAG_DOLL,
         {Tile(0, 1, 0), Tile(1, 1, 0), Tile(2, 1, 0), Tile(3, 1, 0), Tile(3, 0, 0)}},
        {"a doll does not step off doll tiles", {"d..d"}, Tile(0, 0, 0), Tile(3, 0, 0), PF::PATHFLAG_DOLL, {}},
        {"build-edit tiles block", {"..e.."}, Tile(0, 0, 0), Tile(4, 0, 0), 0, {}},
        {"build-edit tiles ignored", {"..e.."}, Tile(0, 0, 0), Tile(4, 0, 0), PF::PATHFLAG_IGNORE_BUILD_EDIT,
         {Tile(1, 0, 0), Tile(2, 0, 0), Tile(3, 0, 0), Tile(4, 0, 0)}},
        {"a footpath: straight moves only, around rooms", {"..r..",
                                                           "....."},
         Tile(0, 0, 0), Tile(4, 0, 0), PF::PATHFLAG_FOOTPATH,
         {Tile(1, 0, 0), Tile(1, 1, 0), Tile(2, 1, 0), Tile(3, 1, 0), Tile(4, 1, 0), Tile(4, 0, 0)}},
        {"a footpath never enters no-build tiles", {"n.n",
                                                    "nnn"},
         Tile(1, 0, 0), Tile(1, 1, 0), PF::PATHFLAG_FOOTPATH, {}},
        {"costs go around an occupied tile", {".....",
                                              "..7..",
                                              "....."},
         Tile(0, 1, 0), Tile(4, 1, 0), PF::PATHFLAG_COSTS, {Tile(1, 1, 0), Tile(2, 0, 0), Tile(3, 0, 0), Tile(4, 1, 0)}},
        {"without costs the occupied tile is walked", {".....",
                                                       "..7..",
                                                       "....."},
         Tile(0, 1, 0), Tile(4, 1, 0), 0, {Tile(1, 1, 0), Tile(2, 1, 0), Tile(3, 1, 0), Tile(4, 1, 0)}},
    };
    // Both forms of the open list give the same steps.
    for (const GridCase& c : cases) {
        for (const PF::OpenListForm form : kForms) {
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        Paint(world, 0, c.rows);
        const std::vector<PathNode> path =
            world.PathFind(TileToWorld(c.start), TileToWorld(c.goal), c.flags, nullptr);
        EXPECT_EQ(Tiles(path), c.expected) << c.what << ": " << Describe(path);
        for (const PathNode& node : path) {
            EXPECT_EQ(node.m_Annotation, Symbol()) << c.what;
            EXPECT_EQ(node.m_UseObjectId, 0) << c.what;
        }
        }
    }
}

TEST(Pathfinding, WallBitsOfTheCrossedSidesBlockAStepAndADoorTileLetsItThrough)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        // A room's wall between columns 1 and 2: the +x wall of column 1 and
        // the -x wall of column 2, except on the door's row.
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        Paint(world, 0, {"....",
                         "....",
                         "...."});
        for (int z = 0; z < 3; ++z) {
            if (z == 1) {
                AddBits(world, Tile(1, z, 0), 0x2);
                AddBits(world, Tile(2, z, 0), 0x2);
                continue;
            }
            AddBits(world, Tile(1, z, 0), 0x08);
            AddBits(world, Tile(2, z, 0), 0x10);
        }
        const auto path = world.PathFind(TileToWorld(Tile(0, 0, 0)), TileToWorld(Tile(3, 0, 0)), 0,
                                         nullptr);
        // The walled tiles next to the door are walkable, but no diagonal
        // crosses the wall: the route goes straight through the door's row.
        EXPECT_EQ(Tiles(path), (std::vector<Tile>{Tile(1, 1, 0), Tile(2, 1, 0), Tile(3, 0, 0)})) << Describe(path);

        // A wall only on the entering side blocks too.
        ZebWorld oneSided;
        oneSided.GetPathfinding().SetOpenListForm(form);
        Paint(oneSided, 0, {"A.B"});
        AddBits(oneSided, Tile(2, 0, 0), 0x10);
        EXPECT_TRUE(oneSided.PathFind(TileToWorld(Tile(0, 0, 0)), TileToWorld(Tile(2, 0, 0)), 0, nullptr)
                        .empty());
        // A wall on the far side of the goal does not.
        ZebWorld farSide;
        farSide.GetPathfinding().SetOpenListForm(form);
        Paint(farSide, 0, {"A.B"});
        AddBits(farSide, Tile(2, 0, 0), 0x08);
        EXPECT_EQ(farSide.PathFind(TileToWorld(Tile(0, 0, 0)), TileToWorld(Tile(2, 0, 0)), 0, nullptr).size(),
                  2u);
    }
}

TEST(Pathfinding, AStartOnABlockedTileRelaxesTheSearch)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        // The person stands on an object, walled in: relaxed, it walks out
        // through walls and over objects; only diagonal corners still count.
        Paint(world, 0, {"#o#..",
                         "#o#.."});
        const auto path =
            world.PathFind(TileToWorld(Tile(1, 0, 0)), TileToWorld(Tile(4, 0, 0)), 0, nullptr);
        EXPECT_EQ(Tiles(path), (std::vector<Tile>{Tile(2, 0, 0), Tile(3, 0, 0), Tile(4, 0, 0)})) << Describe(path);
        // Build-edit tiles still block a relaxed search.
        // (Outside the layer reads walled, which a relaxed search ignores: the
        // goal is ringed with them.)
        ZebWorld edited;
        edited.GetPathfinding().SetOpenListForm(form);
        Paint(edited, 0, {"#o.eee",
                          "#o.e.e",
                          "#o.eee"});
        EXPECT_TRUE(edited.PathFind(TileToWorld(Tile(1, 1, 0)), TileToWorld(Tile(4, 1, 0)), 0, nullptr)
                        .empty());
    }
}

TEST(Pathfinding, TurnsCostMoreAwayFromWindowColumnZero)
{
    // A straight corridor search leaves each tile's parent in its record:
    // start (30, 30), goal (35, 30), window corner (0, -2), so the path's
    // tile (32, 30) is window tile (32, 32) with parent (31, 32).
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 40, 40);
    world.SetAttribute(Tile(32, 31, 0), 0x20);
    world.SetAttribute(Tile(1, 31, 0), 0x20);
    const auto path = world.GetPathfinding().PathFind(Tile(30, 30, 0), Tile(35, 30, 0), PF::PATHFLAG_TURNS, nullptr);
    ASSERT_EQ(Tiles(path), (std::vector<Tile>{Tile(31, 30, 0), Tile(32, 30, 0), Tile(33, 30, 0), Tile(34, 30, 0),
                                              Tile(35, 30, 0)}));
    const Pathfinding& finder = world.GetPathfinding();
    struct Case {
        const char* what;
        PathTile into;
        PathTile from;
        int cost;
    } cases[] = {
        {"straight on", PathTile(33, 32, 0), PathTile(32, 32, 0), 5},
        {"a right angle", PathTile(32, 31, 0), PathTile(32, 32, 0), 8},
        {"turning back", PathTile(31, 32, 0), PathTile(32, 32, 0), 8},
        {"half a right angle", PathTile(33, 31, 0), PathTile(32, 32, 0), 7},
        {"a right angle into a walled tile", PathTile(32, 33, 0), PathTile(32, 32, 0), 11},
        // A tile whose parent reads column 0 (here: never reached) pays for
        // neither turns nor walls.
        {"parent in column 0", PathTile(1, 33, 0), PathTile(1, 32, 0), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(finder.PathTileGCost(c.into, c.from), c.cost) << c.what;
}

TEST(Pathfinding, PoolEntryAndExitNeedSwimmingAndCarryTheirAnimations)
{
    const std::vector<std::string> rows = {"..ppp..",
                                           "..ppp..",
                                           "..ppp.."};
    struct Case {
        const char* what;
        Tile start;
        Tile goal;
        int flags;
        std::vector<PathNode> expected;
    } cases[] = {
        {"around is impossible, so without swimming there is no path", Tile(0, 1, 0), Tile(6, 1, 0), 0, {}},
        {"swimming crosses the pool", Tile(0, 1, 0), Tile(6, 1, 0), PF::PATHFLAG_SWIM,
         {{Tile(1, 1, 0), Symbol(), 0},
          {Tile(2, 1, 0), Symbol(ANIM_POOL_JUMP_IN), 0},
          {Tile(3, 1, 0), Symbol(), 0},
          {Tile(4, 1, 0), Symbol(), 0},
          {Tile(5, 1, 0), Symbol(ANIM_POOL_CLIMB_OUT), 0},
          {Tile(6, 1, 0), Symbol(), 0}}},
        {"a goal in the pool without swimming: no path", Tile(0, 1, 0), Tile(3, 1, 0), 0, {}},
        // A start in the water without swimming relaxes the search: the
        // person climbs out.
        {"climbing out without swimming", Tile(3, 1, 0), Tile(6, 1, 0), 0,
         {{Tile(4, 1, 0), Symbol(), 0}, {Tile(5, 1, 0), Symbol(ANIM_POOL_CLIMB_OUT), 0}, {Tile(6, 1, 0), Symbol(), 0}}},
    };
    for (const Case& c : cases) {
        for (const PF::OpenListForm form : kForms) {
            ZebWorld world;
            world.GetPathfinding().SetOpenListForm(form);
            Paint(world, 0, rows);
            const auto path =
                world.PathFind(TileToWorld(c.start), TileToWorld(c.goal), c.flags, nullptr);
            EXPECT_EQ(path, c.expected) << c.what << ": " << Describe(path);
        }
    }
}

TEST(Pathfinding, PoolStepsCostTwentyMore)
{
    ZebWorld world;
    Paint(world, 0, {"..p.."});
    Pathfinding& finder = world.GetPathfinding();
    // A query sets the window: start (0, 0), goal (4, 0) -> corner (-30, -32).
    world.PathFind(TileToWorld(Tile(0, 0, 0)), TileToWorld(Tile(4, 0, 0)), PF::PATHFLAG_SWIM,
                   nullptr);
    const PathTile dry(31, 32, 0);
    const PathTile wet(32, 32, 0);
    EXPECT_EQ(finder.PathTileGCost(wet, dry), 25);
    EXPECT_EQ(finder.PathTileGCost(dry, wet), 25);
    EXPECT_EQ(finder.PathTileGCost(PathTile(30, 33, 0), dry), 7);
    EXPECT_EQ(finder.PathTileGCost(PathTile(30, 32, 1), dry), 25);
}

TEST(Pathfinding, NearestFreeFindsTheCheapestFreeTileAndLeavesTheCache)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        Paint(world, 0, {"....",
                         ".12.",
                         "...."});
        const Tile occupied(2, 1, 0);
        // A cached query first; the nearest-free searches must not touch it.
        const auto cached = world.PathFind(TileToWorld(Tile(0, 0, 0)), TileToWorld(Tile(3, 2, 0)), 0,
                                           nullptr);
        ASSERT_FALSE(cached.empty());
        const int flags = PF::PATHFLAG_NEAREST_FREE | PF::PATHFLAG_COSTS;
        EXPECT_TRUE(world.PathFind(TileToWorld(Tile(3, 0, 0)), TileToWorld(Tile(0, 0, 0)), flags,
                                   nullptr)
                        .empty());
        const auto path = world.PathFind(TileToWorld(occupied), TileToWorld(Tile(0, 0, 0)), flags,
                                         nullptr);
        // Straight steps cost 5, diagonals 7: the first straight free tile in
        // offset order (-x is occupied, +x is free).
        EXPECT_EQ(Tiles(path), (std::vector<Tile>{Tile(3, 1, 0)})) << Describe(path);
        // The cached query is still answered, even after the grid changed.
        world.SetAttribute(Tile(1, 0, 0), 0x80);
        EXPECT_EQ(world.PathFind(TileToWorld(Tile(0, 0, 0)), TileToWorld(Tile(3, 2, 0)), 0, nullptr),
                  cached);
    }
}

TEST(Pathfinding, TheCacheHoldsOneQueryEvenAFailedOneUntilInvalidated)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        Paint(world, 0, {"A.o.B"});
        const Point3 from = TileToWorld(Tile(0, 0, 0));
        const Point3 to = TileToWorld(Tile(4, 0, 0));
        EXPECT_TRUE(world.PathFind(from, to, 0, nullptr).empty());
        // Clearing the object does not reach the cached failure.
        world.SetAttribute(Tile(2, 0, 0), 0);
        EXPECT_TRUE(world.PathFind(from, to, 0, nullptr).empty());
        // Other flags are another query.
        EXPECT_EQ(world.PathFind(from, to, PF::PATHFLAG_TURNS, nullptr).size(), 4u);
        // Only the latest query is cached: the first one is searched again.
        EXPECT_EQ(world.PathFind(from, to, 0, nullptr).size(), 4u);
        world.SetAttribute(Tile(2, 0, 0), 0x80);
        EXPECT_EQ(world.PathFind(from, to, 0, nullptr).size(), 4u);
        world.InvalidatePathCache();
        EXPECT_TRUE(world.PathFind(from, to, 0, nullptr).empty());
    }
}

TEST(Pathfinding, TheWindowReachesSixtyThreeTilesAndNoFurther)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        qf::app::test::SetCornerAttributeLayer(world, 0, 80, 80);
        struct Case {
            Tile start;
            Tile goal;
            size_t steps; // 0: no path
        } cases[] = {
            {Tile(0, 0, 0), Tile(63, 0, 0), 63},
            {Tile(0, 0, 0), Tile(64, 0, 0), 0},
            {Tile(5, 0, 0), Tile(5, 63, 0), 63},
            {Tile(5, 0, 0), Tile(5, 64, 0), 0},
            {Tile(0, 0, 0), Tile(63, 63, 0), 63},
            // The corner truncates toward zero: a positive odd sum puts it one
            // tile low, and 63 apart no longer fits.
            {Tile(10, 10, 0), Tile(73, 10, 0), 0},
            {Tile(10, 10, 0), Tile(72, 10, 0), 62},
        };
        for (const Case& c : cases) {
            world.InvalidatePathCache();
            const auto path = world.PathFind(TileToWorld(c.start), TileToWorld(c.goal), 0, nullptr);
            EXPECT_EQ(path.size(), c.steps) << c.goal.m_X << "," << c.goal.m_Z;
        }
    }
}

TEST(Pathfinding, NegativeLevelsGiveNoStepAndNoFloorBelowZero)
{
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 8, 8);
    Pathfinding& finder = world.GetPathfinding();
    struct Case {
        Tile start;
        Tile goal;
        int flags;
    } cases[] = {
        {Tile(0, 0, -1), Tile(3, 0, 0), 0},
        {Tile(0, 0, 0), Tile(3, 0, -1), 0},
        {Tile(0, 0, -1), Tile(3, 0, -1), PF::PATHFLAG_GHOST},
        {Tile(0, 0, -2), Tile(3, 0, 0), PF::PATHFLAG_NEAREST_FREE},
        {Tile(0, 0, 200), Tile(3, 0, 0), PF::PATHFLAG_GHOST},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(finder.PathFind(c.start, c.goal, c.flags, nullptr).empty()) << c.start.m_Floor << c.goal.m_Floor;
        EXPECT_LE(finder.GetFloorCount(), 1);
    }
    // A negative query is cached as a failure like any other.
    EXPECT_TRUE(finder.PathFind(Tile(0, 0, 0), Tile(3, 0, -1), 0, nullptr).empty());
}

TEST(Pathfinding, GSaturatesAtItsLimit)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        // Every tile carries the highest occupancy and traffic counts: a
        // straight step costs 50 x 7 + 12 x 31 + 5 = 727, so g passes 32767
        // after 45 steps. From there every g reads 32767 and the remaining tiles
        // are taken by their estimate alone, which walks around the wall at
        // column 50 on the side the estimate prefers first; wrapped costs would
        // keep counting from -32768 and take another way round.
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        qf::app::test::SetCornerAttributeLayer(world, 0, 64, 5);
        for (int z = 0; z < 5; ++z) {
            for (int x = 0; x < 64; ++x)
                world.SetAttribute(Tile(x, z, 0), 0x7000 | 0xF8000);
        }
        for (int z = 1; z <= 3; ++z)
            world.SetAttribute(Tile(50, z, 0), 0x78);
        const auto path = world.GetPathfinding().PathFind(Tile(0, 2, 0), Tile(63, 2, 0), PF::PATHFLAG_COSTS, nullptr);
        std::string expected;
        for (int x = 1; x <= 48; ++x)
            expected += "(" + std::to_string(x) + ",2,0) ";
        expected += "(49,1,0) (49,0,0) (50,0,0) (51,0,0) (52,0,0) (53,0,0) (54,1,0) (55,1,0) (56,1,0) (57,1,0) "
                    "(58,1,0) (59,1,0) (60,1,0) (61,2,0) (62,2,0) (63,2,0) ";
        EXPECT_EQ(Describe(path), expected);
    }
}

TEST(Pathfinding, TileIsWalkableFollowsTheLastQuerysDollFlag)
{
    ZebWorld world;
    Paint(world, 0, {".d#o"});
    Pathfinding& finder = world.GetPathfinding();
    EXPECT_TRUE(finder.TileIsWalkable(Tile(0, 0, 0)));
    EXPECT_FALSE(finder.TileIsWalkable(Tile(2, 0, 0)));
    EXPECT_FALSE(finder.TileIsWalkable(Tile(3, 0, 0)));
    EXPECT_FALSE(finder.TileIsWalkable(Tile(0, 0, 5)));
    finder.PathFind(Tile(1, 0, 0), Tile(1, 0, 0), PF::PATHFLAG_DOLL, nullptr);
    EXPECT_FALSE(world.TileIsWalkable(Tile(0, 0, 0)));
    EXPECT_TRUE(world.TileIsWalkable(Tile(1, 0, 0)));
}

// ---- Stairs -----------------------------------------------------------------

using test::ScriptedStairs;
using test::StairsScene;

TEST(Pathfinding, TwoStoreysJoinedByAStaircase)
{
    // Both forms of the open list.
    for (const PF::OpenListForm form : kForms) {
        serialization::Database database;
        database.GetRoot().Set<int32_t>("next_object_sid", 41);
        StairsScene scene;
        ZebWorld world;
        world.GetPathfinding().SetOpenListForm(form);
        Paint(world, 0, {"......",
                         "..S...",
                         "......"});
        Paint(world, 1, {"......",
                         "......",
                         "..S..."});
        ScriptedStairs stairs(database, Tile(2, 1, 0), Tile(2, 2, 1));
        scene.m_Objects.push_back(&stairs);
        scene.m_Counter = 1;

        const auto up = world.GetPathfinding().PathFind(Tile(0, 1, 0), Tile(4, 2, 1), 0, nullptr);
        EXPECT_EQ(up, (std::vector<PathNode>{{Tile(1, 1, 0), Symbol(), 0},
                                             {Tile(2, 1, 0), Symbol(), 0},
                                             {Tile(2, 2, 1), Symbol("ACTION_USE_STAIRS"), 41},
                                             {Tile(3, 2, 1), Symbol(), 0},
                                             {Tile(4, 2, 1), Symbol(), 0}}))
            << Describe(up);
        const auto down = world.GetPathfinding().PathFind(Tile(5, 2, 1), Tile(2, 0, 0), 0, nullptr);
        ASSERT_FALSE(down.empty());
        EXPECT_EQ(down.back().m_Tile, Tile(2, 0, 0));
        EXPECT_EQ(Describe(down), "(4,2,1) (3,2,1) (2,2,1) (2,1,0):ACTION_USE_STAIRS#41 (2,0,0) ");
        EXPECT_EQ(scene.m_Lookups, 1);

        // The stairs list is read again only when the counter moves.
        scene.m_Objects.clear();
        world.InvalidatePathCache();
        EXPECT_FALSE(world.GetPathfinding().PathFind(Tile(0, 1, 0), Tile(4, 2, 1), 0, nullptr).empty());
        EXPECT_EQ(scene.m_Lookups, 1);
        scene.m_Counter = 2;
        world.InvalidatePathCache();
        EXPECT_TRUE(world.GetPathfinding().PathFind(Tile(0, 1, 0), Tile(4, 2, 1), 0, nullptr).empty());
        EXPECT_EQ(scene.m_Lookups, 2);
    }
}

TEST(Pathfinding, AStairsExitBelowStoreyZeroIsNoStep)
{
    serialization::Database database;
    StairsScene scene;
    ZebWorld world;
    Paint(world, 0, {"..S..."});
    ScriptedStairs stairs(database, Tile(2, 0, 0), Tile(2, 0, -1));
    scene.m_Objects.push_back(&stairs);
    Pathfinding& finder = world.GetPathfinding();
    EXPECT_EQ(finder.PathFind(Tile(0, 0, 0), Tile(5, 0, 0), 0, nullptr).size(), 5u);
    EXPECT_GE(stairs.m_Asked, 1);
    EXPECT_EQ(finder.GetFloorCount(), 1);
}

// ---- The neighbour rule over random grids -----------------------------------

// Whether a step from a to b is one the neighbour rule allows in a normal
// search under the flags (no pool, no relaxed start).
bool StepAllowed(const ZebWorld& world, const Tile& a, const Tile& b, int flags)
{
    const int dx = b.m_X - a.m_X;
    const int dz = b.m_Z - a.m_Z;
    if (a.m_Floor != b.m_Floor || std::abs(dx) > 1 || std::abs(dz) > 1 || (dx == 0 && dz == 0))
        return false;
    const auto walkable = [&](const Tile& t) {
        const uint32_t w = world.GetAttribute(t);
        if (flags & PF::PATHFLAG_DOLL)
            return (w & 0x10000000) != 0;
        return (w & 0x880) == 0 && (w & 0x78) != 0x78;
    };
    for (const PF::Offset& offset : PF::OFFSETS) {
        if (offset.dx != dx || offset.dz != dz)
            continue;
        uint32_t leave = (flags & PF::PATHFLAG_DOLL) ? 0 : offset.leave;
        uint32_t enter = (flags & PF::PATHFLAG_DOLL) ? 0 : offset.enter;
        if (!(flags & PF::PATHFLAG_IGNORE_BUILD_EDIT)) {
            leave |= 0x800000;
            enter |= 0x800000;
        }
        if (dx != 0 && dz != 0 &&
            (!walkable(Tile(a.m_X + dx, a.m_Z, a.m_Floor)) || !walkable(Tile(a.m_X, a.m_Z + dz, a.m_Floor))))
            return false;
        return (world.GetAttribute(b) & enter) == 0 && (world.GetAttribute(a) & leave) == 0 && walkable(b);
    }
    return false;
}

TEST(Pathfinding, EveryStepOfEveryPathOnRandomGridsIsAllowed)
{
    std::mt19937 random(20261215);
    const uint32_t bits[] = {0, 0, 0, 0, 0x78, 0x80, 0x08, 0x10, 0x20, 0x40, 0x800000, 0x10000000, 0x3000};
    const int flagSets[] = {0, PF::PATHFLAG_COSTS, PF::PATHFLAG_TURNS, PF::PATHFLAG_DOLL,
                            PF::PATHFLAG_IGNORE_BUILD_EDIT | PF::PATHFLAG_COSTS};
    int found = 0;
    for (int round = 0; round < 60; ++round) {
        ZebWorld world;
        const int size = 6 + int(random() % 20);
        qf::app::test::SetCornerAttributeLayer(world, 0, size, size);
        for (int z = 0; z < size; ++z) {
            for (int x = 0; x < size; ++x)
                world.SetAttribute(Tile(x, z, 0), bits[random() % std::size(bits)]);
        }
        for (int query = 0; query < 10; ++query) {
            const Tile start(int(random() % size), int(random() % size), 0);
            const Tile goal(int(random() % size), int(random() % size), 0);
            const int flags = flagSets[random() % std::size(flagSets)];
            // A start the rule does not allow to stand on relaxes the
            // search; this run checks the normal rule only.
            const uint32_t startWord = world.GetAttribute(start);
            const bool startWalkable = (flags & PF::PATHFLAG_DOLL) ? (startWord & 0x10000000) != 0
                                                                   : (startWord & 0x880) == 0 && (startWord & 0x78) != 0x78;
            if (!startWalkable)
                continue;
            const auto path = world.GetPathfinding().PathFind(start, goal, flags, nullptr);
            // The scanned open list expands the same tiles in the same order.
            world.GetPathfinding().SetOpenListForm(PF::OpenListForm::Scan);
            world.InvalidatePathCache();
            EXPECT_EQ(world.GetPathfinding().PathFind(start, goal, flags, nullptr), path) << round << "/" << query;
            world.GetPathfinding().SetOpenListForm(PF::OpenListForm::Heap);
            Tile previous = start;
            for (const PathNode& node : path) {
                EXPECT_TRUE(StepAllowed(world, previous, node.m_Tile, flags))
                    << round << "/" << query << " flags " << flags << ": " << Describe(path);
                previous = node.m_Tile;
            }
            if (!path.empty()) {
                ++found;
                EXPECT_EQ(path.back().m_Tile, goal);
            }
        }
    }
    EXPECT_GT(found, 50);
}

// Each query clears only the records the one before wrote: a pathfinder that
// has answered many queries, over windows placed anywhere on the lot,
// answers as a new one does.
TEST(Pathfinding, AQueryAfterOthersFindsWhatAFreshSearchFinds)
{
    std::mt19937 random(46);
    const uint32_t bits[] = {0, 0, 0, 0, 0, 0x78, 0x80, 0x08, 0x10, 0x20, 0x40, 0x1000000, 0x3000, 0x800};
    const int flagSets[] = {0, PF::PATHFLAG_COSTS, PF::PATHFLAG_TURNS, PF::PATHFLAG_GHOST, PF::PATHFLAG_SWIM,
                            PF::PATHFLAG_NEAREST_FREE, PF::PATHFLAG_FOOTPATH};
    constexpr int kSize = 90;
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, kSize, kSize);
    for (int z = 0; z < kSize; ++z) {
        for (int x = 0; x < kSize; ++x)
            world.SetAttribute(Tile(x, z, 0), bits[random() % std::size(bits)]);
    }
    int found = 0;
    for (int query = 0; query < 300; ++query) {
        const Tile start(int(random() % kSize), int(random() % kSize), 0);
        const Tile goal(int(random() % kSize), int(random() % kSize), 0);
        const int flags = flagSets[random() % std::size(flagSets)];
        const auto path = world.GetPathfinding().PathFind(start, goal, flags, nullptr);
        Pathfinding fresh(&world);
        EXPECT_EQ(Describe(path), Describe(fresh.PathFind(start, goal, flags, nullptr))) << query;
        found += path.empty() ? 0 : 1;
    }
    EXPECT_GT(found, 100);
}

} // namespace
} // namespace qf::app::pathfinding_test
