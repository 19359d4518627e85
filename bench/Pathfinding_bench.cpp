// The lot pathfinder over 200 queries up to 63 tiles apart on a 256 x 256 lot
// holding a two-storey house with stairs, against a plain A* (a binary heap
// and per-query arrays, the same neighbour rule, costs and stairs) over the
// same grid.
#include "BenchSupport.h"

#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/Pathfinding.h"
#include "world/live/ScriptedStairsTestSupport.h"
#include "world/live/ZebWorld.h"

#include "qf/serialization/Database.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

using qf::app::MapObject;
using qf::app::PathNode;
using qf::app::Pathfinding;
using qf::app::Tile;
using qf::app::ZebWorld;

// Lays out a lot with a fixed random seed, draws queries on it, and times two searches over them.
// PreparePathfindingBench fills the globals below and has both searches answer each query once,
// failing if they disagree on whether a path exists. Only then does main run the benchmarks, which
// use the globals without checking them. PlainAStar reads the same attribute words through
// ZebWorld and the same stairs through g_Scene, so a change to the search's rules or costs has to
// be made in it too, or the comparison stops being like for like.
constexpr int kPathBenchLot = 256;
constexpr int kPathBenchQueries = 200;
constexpr int kPathBenchFlags = Pathfinding::PATHFLAG_COSTS;

using qf::app::test::ScriptedStairs;
using qf::app::test::StairsScene;

// PreparePathfindingBench keeps only pairs whose ends differ, are walkable and lie outside the
// pool.
struct PathBenchQuery {
    Tile m_Start;
    Tile m_Goal;
};

// Globals are destroyed in reverse order, so g_Stairs goes before g_Database, which it was
// constructed from. Keep the declarations in this order.
std::unique_ptr<ZebWorld> g_World;
std::unique_ptr<qf::serialization::Database> g_Database;
std::unique_ptr<StairsScene> g_Scene;
std::unique_ptr<ScriptedStairs> g_Stairs;
std::vector<PathBenchQuery> g_Queries;

// ---- The plain A* -------------------------------------------------------------

bool PlainWalkable(uint32_t word)
{
    // Either bit of 0x880 blocks a tile: the lot's trees carry 0x80 and the upper storey outside
    // the house 0x800. So do all four wall bits together. A house corner, 0x51, has just two of
    // them (0x50) and stays walkable.
    return (word & 0x880) == 0 && (word & 0x78) != 0x78;
}

int PlainCost(uint32_t into, uint32_t from, bool straight, bool levels)
{
    // Bits 12 to 14 of the entered tile weigh 50 a unit and bits 15 to 19 weigh 12. A word of
    // 0x9000 holds 1 in each field and adds 62, so a straight step onto it costs 67.
    int s = 50 * int((into >> 12) & 7) + 12 * int((into >> 15) & 0x1F);
    if ((into ^ from) & qf::app::ATTRIB_POOL)
        s += 20;
    if ((from & 2) && (into & 2) && (into & qf::app::ATTRIB_POOL))
        s += 20;
    if (levels)
        s += 20;
    return s + (straight ? 5 : 7);
}

// A textbook A* over the same window, rule and costs: arrays made for each
// query, a binary heap of (f, tile) with stale entries skipped.
size_t PlainAStar(const ZebWorld& world, const PathBenchQuery& query)
{
    // Centres a window of 64 x 64 tiles on the middle of the two ends. For x from 10 to 50 the
    // corner is -2, and the ends become 12 and 52 in the window.
    const int cornerX = (query.m_Start.m_X + query.m_Goal.m_X - 64) / 2;
    const int cornerZ = (query.m_Start.m_Z + query.m_Goal.m_Z - 64) / 2;
    // One level above the higher end is included, so a query on the ground alone still has two
    // levels and may climb the stairs and come down again.
    const int floors = std::max(query.m_Start.m_Floor, query.m_Goal.m_Floor) + 2;
    // Packs a tile into one number, unpacked again when it leaves the heap: level 1, x 2, z 3
    // gives (64 + 2) * 64 + 3 = 4227. Both places must change together.
    const auto index = [floors](int x, int z, int level) { return (size_t(level) * 64 + size_t(x)) * 64 + size_t(z); };
    std::vector<int> g(size_t(floors) * 64 * 64, INT32_MAX);
    std::vector<int> parent(size_t(floors) * 64 * 64, -1);
    std::vector<char> closed(size_t(floors) * 64 * 64, 0);
    using Entry = std::pair<int, int>;
    // std::greater puts the smallest f on top; equal f falls back to the smaller tile number.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const auto attribute = [&](int x, int z, int level) { return world.GetAttribute(Tile(cornerX + x, cornerZ + z, level)); };
    const auto estimate = [&](int x, int z, int level) {
        const int dx = query.m_Goal.m_X - cornerX - x;
        const int dz = query.m_Goal.m_Z - cornerZ - z;
        // Five a tile in a straight line plus five a storey, cut to an int: 3 across and 4 along
        // on the goal's floor gives 25.
        return int(5.0f * std::sqrt(float(dx * dx + dz * dz)) + 5.0f * float(std::abs(query.m_Goal.m_Floor - level)));
    };
    const int sx = query.m_Start.m_X - cornerX;
    const int sz = query.m_Start.m_Z - cornerZ;
    const int gx = query.m_Goal.m_X - cornerX;
    const int gz = query.m_Goal.m_Z - cornerZ;
    if (sx < 0 || sx > 63 || sz < 0 || sz > 63 || gx < 0 || gx > 63 || gz < 0 || gz > 63)
        return 0;
    const int goalIndex = int(index(gx, gz, query.m_Goal.m_Floor));
    g[index(sx, sz, query.m_Start.m_Floor)] = 0;
    open.push({estimate(sx, sz, query.m_Start.m_Floor), int(index(sx, sz, query.m_Start.m_Floor))});
    const auto offer = [&](int x, int z, int level, int fromIndex, int cost) {
        if (x < 0 || x > 63 || z < 0 || z > 63 || level >= floors)
            return;
        const size_t at = index(x, z, level);
        // A closed tile is final; a cheaper way found later does not reopen it.
        if (closed[at])
            return;
        const int candidate = g[size_t(fromIndex)] + cost;
        // Strictly cheaper only, so an equal route keeps the first parent and adds no second heap
        // entry. The start has cost 0 and steps cost at least 5, so its parent stays -1.
        if (candidate < g[at]) {
            g[at] = candidate;
            parent[at] = fromIndex;
            open.push({candidate + estimate(x, z, level), int(at)});
        }
    };
    while (!open.empty()) {
        const auto [f, current] = open.top();
        open.pop();
        // An improved tile is pushed again and its older entry left in the heap. The better one
        // comes out first and closes the tile, and the older is dropped here.
        if (closed[size_t(current)])
            continue;
        // Closed before the goal test, because the check after the loop takes a closed goal to
        // mean that a path was found.
        closed[size_t(current)] = 1;
        if (current == goalIndex)
            break;
        const int level = current / (64 * 64);
        const int x = (current / 64) % 64;
        const int z = current % 64;
        const uint32_t here = attribute(x, z, level);
        for (const Pathfinding::Offset& offset : Pathfinding::OFFSETS) {
            const int nx = x + offset.dx;
            const int nz = z + offset.dz;
            const uint32_t there = attribute(nx, nz, level);
            const bool diagonal = offset.dx != 0 && offset.dz != 0;
            // A diagonal step needs both tiles beside it walkable, so a path cannot cut the corner
            // of a tree.
            if (diagonal && (!PlainWalkable(attribute(nx, z, level)) || !PlainWalkable(attribute(x, nz, level))))
                continue;
            // A wall can be recorded on either side of an edge: enter is tested on the tile ahead
            // and leave on the current one.
            if ((there & (offset.enter | qf::app::ATTRIB_BUILD_EDIT)) ||
                (here & (offset.leave | qf::app::ATTRIB_BUILD_EDIT)))
                continue;
            if (!PlainWalkable(there) || (there & qf::app::ATTRIB_POOL))
                continue;
            offer(nx, nz, level, current, PlainCost(there, here, !diagonal, false));
        }
        // Stairs are the only way between levels. Their exits skip the wall and neighbour tests
        // above, and an exit in line with the tile in x or z is priced as straight: 5, plus 20 for
        // a change of floor.
        if (here & qf::app::ATTRIB_STAIRS) {
            const Tile absolute(cornerX + x, cornerZ + z, level);
            for (MapObject* stairs : g_Scene->m_Objects) {
                for (const MapObject::ExitTile& exit : stairs->GetUsableExitsFrom(absolute, nullptr)) {
                    const int ex = exit.m_Tile.m_X - cornerX;
                    const int ez = exit.m_Tile.m_Z - cornerZ;
                    offer(ex, ez, exit.m_Tile.m_Floor, current,
                          PlainCost(attribute(ex, ez, exit.m_Tile.m_Floor), here, ex == x || ez == z,
                                    exit.m_Tile.m_Floor != level));
                }
            }
        }
    }
    if (!closed[size_t(goalIndex)])
        return 0;
    size_t steps = 0;
    // Follows parents back to the start and counts the moves, not the tiles. 0 means no path,
    // which is unambiguous because queries with equal ends are left out.
    for (int at = goalIndex; parent[size_t(at)] != -1; at = parent[size_t(at)])
        ++steps;
    return steps;
}

// ---- Benchmarks ---------------------------------------------------------------

void BM_LotPathfinding(benchmark::State& state)
{
    size_t steps = 0;
    for (auto _ : state) {
        for (const PathBenchQuery& query : g_Queries) {
            // The same 200 queries come round in each iteration, so the path cache is invalidated
            // before each one to time a search and not a remembered answer.
            g_World->InvalidatePathCache();
            steps += g_World->GetPathfinding().PathFind(query.m_Start, query.m_Goal, kPathBenchFlags, nullptr).size();
        }
    }
    benchmark::DoNotOptimize(steps);
}

// The same with the open list scanned for its smallest f, as the search
// was first written.
void BM_LotPathfindingScan(benchmark::State& state)
{
    Pathfinding& finder = g_World->GetPathfinding();
    finder.SetOpenListForm(Pathfinding::OpenListForm::Scan);
    size_t steps = 0;
    for (auto _ : state) {
        for (const PathBenchQuery& query : g_Queries) {
            g_World->InvalidatePathCache();
            steps += finder.PathFind(query.m_Start, query.m_Goal, kPathBenchFlags, nullptr).size();
        }
    }
    // The finder belongs to the shared world and BM_LotPathfinding does not choose a form itself,
    // so the heap has to be put back before this returns.
    finder.SetOpenListForm(Pathfinding::OpenListForm::Heap);
    benchmark::DoNotOptimize(steps);
}

void BM_PlainAStar(benchmark::State& state)
{
    size_t steps = 0;
    for (auto _ : state) {
        for (const PathBenchQuery& query : g_Queries)
            steps += PlainAStar(*g_World, query);
    }
    benchmark::DoNotOptimize(steps);
}

BENCHMARK(BM_LotPathfinding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LotPathfindingScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAStar)->Unit(benchmark::kMillisecond);

// The lot: open ground with trees (objects), a house of four rooms with
// walls and doors at its centre, a pool beside it, and an upper storey over
// the house joined by a staircase.
bool PreparePathfindingBench()
{
    g_World = std::make_unique<ZebWorld>();
    ZebWorld& world = *g_World;
    world.SetAttributeLayer(0, kPathBenchLot, kPathBenchLot);
    world.SetAttributeLayer(1, kPathBenchLot, kPathBenchLot);
    // Layers are centred on tile (0, 0): the lot's corner is at -128.
    const int o = -kPathBenchLot / 2;
    // One generator with a fixed seed makes the trees and then the queries, so runs repeat.
    // Drawing one number more or less for the trees changes the queries as well.
    std::mt19937 random(46);
    for (int z = o; z < o + kPathBenchLot; ++z) {
        for (int x = o; x < o + kPathBenchLot; ++x) {
            world.SetAttribute(Tile(x, z, 0), random() % 23 == 0 ? 0x80u : 0u);
            world.SetAttribute(Tile(x, z, 1), 0x800);
        }
    }
    // The house: 40 x 30 tiles at (108, 113) from the lot's corner, four rooms
    // split at its middle.
    const int hx = o + 108, hz = o + 113, hw = 40, hd = 30;
    // With o at -128 the house covers x from -20 to 19 and z from -15 to 14. Its words replace the
    // 0x800 upstairs, so only the tiles over the house can be walked there.
    for (int storey = 0; storey < 2; ++storey) {
        for (int z = hz; z < hz + hd; ++z) {
            for (int x = hx; x < hx + hw; ++x) {
                uint32_t word = 0x1;
                // An inner wall is marked on both tiles it parts: column 20 gets 0x10 and column
                // 19 gets 0x08. An outer wall is marked on the house's own tile only.
                if (x == hx || x == hx + hw / 2)
                    word |= 0x10;
                if (x == hx + hw - 1 || x == hx + hw / 2 - 1)
                    word |= 0x08;
                if (z == hz || z == hz + hd / 2)
                    word |= 0x40;
                if (z == hz + hd - 1 || z == hz + hd / 2 - 1)
                    word |= 0x20;
                world.SetAttribute(Tile(x, z, storey), word);
            }
        }
        // Doors: one in every wall run, which clear that run's wall bits.
        const Tile doors[][2] = {
            {Tile(hx, hz + 7, storey), Tile(hx - 1, hz + 7, storey)},
            {Tile(hx + hw - 1, hz + 22, storey), Tile(hx + hw, hz + 22, storey)},
            {Tile(hx + hw / 2, hz + 5, storey), Tile(hx + hw / 2 - 1, hz + 5, storey)},
            {Tile(hx + hw / 2, hz + 24, storey), Tile(hx + hw / 2 - 1, hz + 24, storey)},
            {Tile(hx + 9, hz + hd / 2, storey), Tile(hx + 9, hz + hd / 2 - 1, storey)},
            {Tile(hx + 31, hz + hd / 2, storey), Tile(hx + 31, hz + hd / 2 - 1, storey)},
        };
        // Both tiles of a door are cleared, since a wall bit left on either would still block the
        // step. Other bits survive, so the outer doors upstairs open onto tiles that 0x800 keeps
        // blocked.
        for (const auto& door : doors) {
            for (const Tile& tile : door)
                world.SetAttribute(tile, (world.GetAttribute(tile) & ~0x78u) | 0x2);
        }
    }
    // A pool of 12 x 8 tiles; the whole word is replaced, so trees drawn there vanish.
    for (int z = o + 150; z < o + 158; ++z) {
        for (int x = o + 112; x < o + 124; ++x)
            world.SetAttribute(Tile(x, z, 0), 0x1000000);
    }
    g_Database = std::make_unique<qf::serialization::Database>();
    g_Scene = std::make_unique<StairsScene>();
    g_Scene->m_Counter = 1;
    const Tile foot(hx + 3, hz + 3, 0);
    const Tile head(hx + 3, hz + 7, 1);
    g_Stairs = std::make_unique<ScriptedStairs>(*g_Database, foot, head);
    // Set after the house is written, which would overwrite the bit. PlainAStar asks the stairs
    // for exits only on tiles that carry it.
    world.SetAttribute(foot, world.GetAttribute(foot) | qf::app::ATTRIB_STAIRS);
    world.SetAttribute(head, world.GetAttribute(head) | qf::app::ATTRIB_STAIRS);
    // The scene holds a bare pointer; g_Stairs keeps the ownership.
    g_Scene->m_Objects.push_back(g_Stairs.get());

    // 200 queries between walkable tiles up to 63 apart on each axis, a
    // quarter of them to or from the upper storey, most around the house.
    while (int(g_Queries.size()) < kPathBenchQueries) {
        // Counts accepted queries, so a rejected draw is tried again for the same place, and
        // exactly 50 of the 200 goals lie upstairs. Starts are on the ground, and ground goals lie
        // within 31 tiles of them on each axis.
        const int index = int(g_Queries.size());
        Tile start(hx - 10 + int(random() % (hw + 20)), hz - 10 + int(random() % (hd + 20)), 0);
        Tile goal(start.m_X - 31 + int(random() % 63), start.m_Z - 31 + int(random() % 63), 0);
        if (index % 4 == 0)
            goal = Tile(hx + 1 + int(random() % (hw - 2)), hz + 1 + int(random() % (hd - 2)), 1);
        // Starts in the pool relax the search, which the plain A* leaves out.
        if (!world.IsWorldTileWalkable(start) || !world.IsWorldTileWalkable(goal) || start == goal ||
            (world.GetAttribute(start) & qf::app::ATTRIB_POOL) || (world.GetAttribute(goal) & qf::app::ATTRIB_POOL))
            continue;
        if (std::abs(goal.m_X - start.m_X) > 63 || std::abs(goal.m_Z - start.m_Z) > 63)
            continue;
        g_Queries.push_back({start, goal});
    }
    // Both searches must agree on which queries have a path.
    size_t found = 0;
    for (const PathBenchQuery& query : g_Queries) {
        const bool ours = !world.GetPathfinding().PathFind(query.m_Start, query.m_Goal, kPathBenchFlags, nullptr).empty();
        const bool plain = PlainAStar(world, query) != 0;
        // Only the existence of a path is compared, not its length or cost.
        if (ours != plain) {
            std::fprintf(stderr, "disagree (%d,%d,%d)->(%d,%d,%d): %d %d\n", query.m_Start.m_X, query.m_Start.m_Z,
                         query.m_Start.m_Floor, query.m_Goal.m_X, query.m_Goal.m_Z, query.m_Goal.m_Floor, int(ours),
                         int(plain));
            return false;
        }
        found += ours;
    }
    std::fprintf(stderr, "%zu of %d queries have a path\n", found, kPathBenchQueries);
    // At least 101 queries must have a path, so that the timings are not mostly failed searches.
    return found > size_t(kPathBenchQueries / 2);
}

} // namespace

int main(int argc, char** argv)
{
    if (!PreparePathfindingBench()) {
        std::fprintf(stderr, "the benchmark's lot or queries could not be made\n");
        return 1;
    }
    const int result = zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"lot pathfinding / plain A* (goal at most 2)", "BM_LotPathfinding", "BM_PlainAStar"},
         {"scanned open list / heap", "BM_LotPathfindingScan", "BM_LotPathfinding"}});
    // Clears the current scene before the globals that make it up are destroyed at exit.
    qf::app::IPlacedObjectScene::SetCurrent(nullptr);
    return result;
}
