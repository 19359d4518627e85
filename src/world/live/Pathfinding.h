// Walking paths over the attribute grid of the location shown: a best-first
// search in a 64 x 64-tile window halfway between start and goal, over every
// storey, with stairs objects as links between storeys. It keeps one cached
// query, which only InvalidatePathCache drops.
#pragma once

#include "symbols/ZebSymbol.h"
#include "worldgrid/PathNode.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class IZebObject;
class MapObject;
class ZebWorld;

// A tile relative to the search window's corner; the storey is absolute.
struct PathTile {
    int8_t m_X = 0;
    int8_t m_Z = 0;
    int8_t m_Level = 0;

    constexpr PathTile() = default;
    constexpr PathTile(int8_t x, int8_t z, int8_t level) : m_X(x), m_Z(z), m_Level(level) {}
    constexpr bool operator==(const PathTile& other) const
    {
        return m_X == other.m_X && m_Z == other.m_Z && m_Level == other.m_Level;
    }
    // x in bits 0-7, z in bits 8-15, level in bits 16-23.
    constexpr uint32_t Pack() const
    {
        return uint32_t(uint8_t(m_X)) | uint32_t(uint8_t(m_Z)) << 8 | uint32_t(uint8_t(m_Level)) << 16;
    }
};

// One square floor of records per storey from storey 0 upward, indexed
// [x][z]. Floors are only ever added, so a search allocates nothing per tile.
// A search touches a small part of its window: each floor keeps the rectangle
// of records marked since it was last cleared, and clearing zero-fills only
// that rectangle. Whoever writes a record marks it first.
template <class T, int N>
class PathArray {
public:
    using Floor = std::array<std::array<T, N>, N>;

    // Appends cleared floors until floor `level` exists (a level of 0 or less
    // only ensures floor 0). Callable on a const array: the floors are the
    // search's scratch space, not its value.
    void ExpandFloors(int level) const
    {
        const size_t wanted = size_t(level > 0 ? level : 0) + 1;
        while (m_Floors.size() < wanted) {
            m_Floors.push_back(std::make_unique<Floor>());
            m_Marked.push_back(Rectangle{});
        }
    }
    // Notes that the record may be written; the caller keeps it in range as
    // for At.
    void Mark(int x, int z, int level) const
    {
        Rectangle& marked = m_Marked[size_t(level)];
        marked.m_MinX = std::min(marked.m_MinX, x);
        marked.m_MaxX = std::max(marked.m_MaxX, x);
        marked.m_MinZ = std::min(marked.m_MinZ, z);
        marked.m_MaxZ = std::max(marked.m_MaxZ, z);
    }
    // Returns every held floor to its cleared state (zero-filling the marked
    // rectangles); none is freed.
    void ClearFloors()
    {
        for (size_t level = 0; level < m_Floors.size(); ++level) {
            Rectangle& marked = m_Marked[level];
            for (int x = marked.m_MinX; x <= marked.m_MaxX; ++x) {
                std::array<T, N>& column = (*m_Floors[level])[size_t(x)];
                std::fill(column.begin() + marked.m_MinZ, column.begin() + marked.m_MaxZ + 1, T{});
            }
            marked = Rectangle{};
        }
    }
    int GetFloorCount() const { return int(m_Floors.size()); }
    // The caller keeps 0 <= x, z < N and 0 <= level < GetFloorCount().
    T& At(int x, int z, int level) const { return (*m_Floors[size_t(level)])[size_t(x)][size_t(z)]; }

private:
    // Empty while min > max.
    struct Rectangle {
        int m_MinX = N;
        int m_MaxX = -1;
        int m_MinZ = N;
        int m_MaxZ = -1;
    };
    mutable std::vector<std::unique_ptr<Floor>> m_Floors;
    mutable std::vector<Rectangle> m_Marked;
};

// What the search reads: the world's attributes and the stairs usable from
// a tile.
class WrappedZebWorld {
public:
    explicit WrappedZebWorld(ZebWorld* world) : m_World(world) {}
    virtual ~WrappedZebWorld() = default;

    // The world's attribute word; a storey without a layer reads 0x78.
    virtual uint32_t GetAttribute(const Tile& tile) const;
    // The stairs objects with an interest point on the tile that the world
    // finds usable from it. The list of the location's stairs is filled again
    // whenever the scene's object-change counter has moved.
    virtual std::vector<MapObject*> GetStairsAccessibleFrom(const Tile& tile) const;

private:
    ZebWorld* m_World;
    mutable std::vector<MapObject*> m_StairsObjects;
    mutable int32_t m_StairsVersion = -1;
};

class Pathfinding {
public:
    // Query flags.
    static constexpr int PATHFLAG_COSTS = 0x0001;
    static constexpr int PATHFLAG_FOOTPATH = 0x0080;
    static constexpr int PATHFLAG_TURNS = 0x0100;
    static constexpr int PATHFLAG_NEAREST_FREE = 0x0200;
    static constexpr int PATHFLAG_IGNORE_BUILD_EDIT = 0x0400;
    static constexpr int PATHFLAG_GHOST = 0x0800;
    static constexpr int PATHFLAG_SWIM = 0x1000;
    static constexpr int PATHFLAG_DOLL = 0x2000;

    // The window's side in tiles.
    static constexpr int kWindowSize = 64;
    // The highest storey a path may reach: a path tile keeps its storey in
    // eight signed bits.
    static constexpr int kHighestLevel = 127;

    // The search state of one tile; all zero until the tile is reached.
    // Fields are laid out largest first so that a record takes 32 bytes:
    // every query clears those it wrote.
    struct PathData {
        Symbol annotation;
        int16_t g = 0;
        int16_t h = 0;
        int32_t useObjectId = 0;
        uint32_t attribute = 0;
        // When the tile was first listed: the heap's tie-break.
        uint32_t order = 0;
        PathTile parent;
        uint8_t closed = 0;
        // Whether the tile is in the open list (reached and not closed), in
        // one read instead of a linear look-up of the list.
        uint8_t listed = 0;
        // Whether `attribute` holds the tile's word for this query: every
        // word is read from the world once per query.
        uint8_t attributeRead = 0;
    };

    // How the open list picks the next tile. Both take the smallest f and,
    // among equal f, the tile listed first, so they expand the same tiles in
    // the same order; the heap does it without scanning the list.
    enum class OpenListForm { Scan, Heap };
    void SetOpenListForm(OpenListForm form) { m_OpenListForm = form; }

    // One row of the neighbour table: the move, the current tile's walls the
    // move crosses, and 0x80 with the neighbour's walls facing back.
    struct Offset {
        int dx;
        int dz;
        uint32_t leave;
        uint32_t enter;
    };
    // Straight moves first, then the diagonals; the order decides ties.
    static const Offset OFFSETS[8];

    explicit Pathfinding(ZebWorld* world);
    Pathfinding(const Pathfinding&) = delete;
    Pathfinding& operator=(const Pathfinding&) = delete;

    // The steps after the start up to and including the goal; empty when
    // there is no path, start equals goal, or the query is refused. `zeb` is
    // handed to the stairs (may be null). The flags stay for TileIsWalkable.
    std::vector<PathNode> PathFind(Tile start, Tile goal, int flags, const IZebObject* zeb);
    // The walkable rule, with PATHFLAG_DOLL from the last query's flags.
    bool TileIsWalkable(const Tile& tile) const;
    void InvalidatePathCache();

    // The cost of stepping from b into a.
    int PathTileGCost(const PathTile& a, const PathTile& b) const;
    // Offers a tile reached from `parent`.
    void PathIncludeNode(PathTile tile, PathTile parent, Symbol annotation, int useObjectId);
    // Offers the stairs exits reachable from a tile.
    void PathHandleStairs(const PathTile& tile, const IZebObject* zeb);

    int GetFlags() const { return m_Flags; }
    // The floors the search holds; they only grow.
    int GetFloorCount() const { return m_Grid.GetFloorCount(); }

    // Attribute bits the search reads.
    // A tile free of these (and not walled on all sides) ends a
    // nearest-free search: objects, no floor, occupancy, traffic.
    static constexpr uint32_t kNearestFreeBlockers = 0xFF880;

private:
    bool IsWalkable(uint32_t attribute) const;
    uint32_t AttributeAt(const PathTile& tile) const;
    uint32_t AttributeAt(int x, int z, int level) const;
    // The world's word of a window tile, unkept.
    uint32_t ReadAttribute(int x, int z, int level) const;
    PathData& Record(const PathTile& tile) const { return m_Grid.At(tile.m_X, tile.m_Z, tile.m_Level); }
    int16_t Estimate(const PathTile& tile) const;
    void OfferNeighbours(const PathTile& current, bool relaxed);
    std::vector<PathNode> BuildPath(const PathTile& start, const PathTile& goal) const;
    // The window-relative tile of an absolute one; false outside the window
    // or the storeys a path may reach.
    bool ToPathTile(const Tile& tile, PathTile& out) const;

    WrappedZebWorld m_Adapter;
    WrappedZebWorld* m_AttributeSource;
    Tile m_Start = Tile::NotSet;
    Tile m_Goal = Tile::NotSet;
    Tile m_Corner = Tile::NotSet;
    Tile m_CachedStart = Tile::NotSet;
    Tile m_CachedGoal = Tile::NotSet;
    int m_CachedFlags = -1;
    std::vector<PathNode> m_CachedPath;
    std::vector<PathTile> m_OpenList;
    PathArray<PathData, kWindowSize> m_Grid;
    int m_Flags = 0;

    // The heap form's entries: f, first listing, tile. An entry whose f no
    // longer matches its tile's record (a cheaper parent was found) or whose
    // tile is closed is dropped when it comes up.
    struct HeapEntry {
        int32_t f;
        uint32_t order;
        PathTile tile;
    };
    bool PopBest(PathTile& out);
    void PushOpen(const PathTile& tile);
    OpenListForm m_OpenListForm = OpenListForm::Heap;
    std::vector<HeapEntry> m_Heap;
    uint32_t m_NextOrder = 0;
};

} // namespace qf::app
